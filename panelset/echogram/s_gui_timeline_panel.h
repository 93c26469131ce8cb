#pragma once
#include <atomic>
#include <cstdint>
#include <deque>

#include "panelset/controls/s_gui_ctrl.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The strip over a channel view that marks alternate half-minutes: every
// 30 s of ticks a bar opens at the right edge or closes, and every echo line
// moves the bars one column left (the open one grows by that column), so a
// bar spans the lines of its half-minute. Bars gone past the left edge are
// dropped, one at each toggle.
//
// on_line comes from the thread that writes echo lines and only counts the
// line (atomically); the UI thread moves the bars by the counted lines before
// it ticks or draws them, so the bars need no lock.
class KVR_EXPORT s_gui_timeline_panel final : public s_gui_ctrl<i_gui_ctrl> {
public:
  struct s_bar {
    int x = 0;
    int width = 0;
  };
  static constexpr int origin = 4096;
  static constexpr unsigned half_minute_ms = 30000;

  void on_line() { m_lines.fetch_add(1, std::memory_order_relaxed); }

  void set_right_margin(int margin) { m_right_margin = margin; }
  void set_colors(const tpl_s_color<uint8_t>& background, const tpl_s_color<uint8_t>& bar) {
    m_background = background;
    m_bar_color = bar;
  }
  const tpl_s_color<uint8_t>& background_color() const { return m_background; }
  const tpl_s_color<uint8_t>& bar_color() const { return m_bar_color; }

  // The closed bars kept.
  size_t bar_count() const { return m_bars.size(); }

  void on_tick(unsigned elapsed_ms) override;
  void draw(s_graph::i_double_buffer* surface) override;

private:
  void take_lines();
  // The bar where the control shows it, cut at the left edge; false when
  // none of it is visible.
  bool place(const s_bar& bar, s_rect& shown);

  std::deque<s_bar> m_bars;
  tpl_s_color<uint8_t> m_background{255, 255, 255, 255};
  tpl_s_color<uint8_t> m_bar_color{0, 255, 0, 255};
  unsigned m_elapsed_ms = 0;
  int m_right_margin = 0;
  bool m_open = false;
  s_bar m_open_bar;
  std::atomic<uint32_t> m_lines{0};
};

} // namespace s_core::s_gui
