#pragma once
#include <cstddef>
#include <vector>

#include "shared/graph_types.h"

namespace s_core::s_gui {

// What a frame must repaint, in window pixels (y down): the whole window or
// rectangles inside it, and the rectangles whose kept pixels move left first
// (scrolling echograms). Rectangles that meet are joined where their joint
// rectangle costs little more than the two (a thin strip along an echogram
// and one across it stay apart: a pixel painted twice comes out the same).
// Past max_rects, or once they cover nearly all of the window, the frame is
// drawn whole, which then costs no more than the parts would.
class s_dirty_region {
public:
  static constexpr std::size_t max_rects = 128;
  // What a joint rectangle may cover beyond its two parts: about what
  // another pass over the control tree costs.
  static constexpr int64_t join_slack = 32768;

  struct s_scroll {
    s_graph::s_rect rect;
    int dx = 0;
  };

  void reset(int width, int height);
  void add(const s_graph::s_rect& rect);
  void add_all() { m_all = true; }
  // The kept pixels of `rect` move dx to the left before anything is
  // painted; its right-most dx columns are repainted with it.
  void add_scroll(const s_graph::s_rect& rect, int dx);
  // Once everything is added: a scroll inside a repainted rectangle is
  // dropped, and a rectangle meeting a scroll is repainted also where its
  // pixels went (dx further left), since what it shows there moved.
  void settle_scrolls();
  // Whether a rectangle (window pixels) meets a part whose pixels move.
  bool meets_scroll(const s_graph::s_rect& rect) const;
  // The scrolls left (none when the frame is drawn whole).
  const std::vector<s_scroll>& scrolls() const { return m_all ? m_no_scrolls : m_scrolls; }

  bool all() const { return m_all; }
  bool empty() const { return !m_all && m_rects.empty(); }
  // The rectangles to repaint: the whole window when all().
  const std::vector<s_graph::s_rect>& rects();

private:
  int m_width = 0;
  int m_height = 0;
  bool m_all = false;
  std::vector<s_graph::s_rect> m_rects;
  std::vector<s_graph::s_rect> m_whole;
  std::vector<s_scroll> m_scrolls;
  const std::vector<s_scroll> m_no_scrolls;
};

} // namespace s_core::s_gui
