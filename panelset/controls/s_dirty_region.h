#pragma once
#include <cstddef>
#include <vector>

#include "shared/export.h"
#include "shared/graph_types.h"

namespace s_core::s_gui {

// What a frame must repaint, in window pixels (y down): the whole window or
// a few rectangles inside it. Rectangles that meet are joined, so no pixel is
// painted twice; past a handful, or once they cover nearly all of the window,
// the frame is drawn whole, which then costs no more than the parts would
// (the echograms alone cover four fifths of it, and still gain from parts).
class KVR_EXPORT s_dirty_region {
public:
  static constexpr std::size_t max_rects = 8;

  void reset(int width, int height);
  void add(const s_graph::s_rect& rect);
  void add_all() { m_all = true; }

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
};

} // namespace s_core::s_gui
