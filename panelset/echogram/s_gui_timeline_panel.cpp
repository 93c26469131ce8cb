/*
 * Draws the half-minute bars of a timeline strip. take_lines drains the line counter that the
 * writer thread fills and shifts every bar by that many columns. on_tick and draw both call it
 * first, so the bars are always current when used. place maps a bar's x (which starts at origin)
 * to control coordinates.
 */
#include "panelset/echogram/s_gui_timeline_panel.h"

namespace s_core::s_gui {
using namespace s_graph;

void s_gui_timeline_panel::take_lines() {
  const int lines = int(m_lines.exchange(0, std::memory_order_relaxed));
  if (!lines)
    return;
  if (m_open) {
    m_open_bar.x -= lines;
    m_open_bar.width += lines;
  }
  for (s_bar& bar : m_bars)
    bar.x -= lines;
}

void s_gui_timeline_panel::on_tick(unsigned elapsed_ms) {
  take_lines();
  m_elapsed_ms += elapsed_ms;
  if (m_elapsed_ms < half_minute_ms)
    return;
  m_elapsed_ms = 0;
  if (m_open)
    m_bars.push_back(m_open_bar);
  else
    m_open_bar = {origin, 0};
  m_open = !m_open;
  s_rect shown;
  // Only the front, oldest bar is checked, so at most one invisible bar goes per toggle.
  if (!m_bars.empty() && !place(m_bars.front(), shown))
    m_bars.pop_front();
}

bool s_gui_timeline_panel::place(const s_bar& bar, s_rect& shown) {
  const int width = get_width();
  // Example: a new bar at origin 4096 with width 800 and margin 0 gets x = 800, which is not below
  // 800, so it stays hidden. After one line, x is 799 and the bar shows one column wide.
  const int x = bar.x + width - origin - m_right_margin;
  if (x >= width - m_right_margin || x + bar.width < 0)
    return false;
  const int cut = x < 0 ? -x : 0;
  shown = {x + cut, 1, bar.width - cut, get_height() - 3};
  return true;
}

void s_gui_timeline_panel::draw(i_double_buffer* surface) {
  take_lines();
  const s_rect all{0, 0, get_width(), get_height()};
  surface->fill_gradient_rect(&all, &m_background, &m_background);
  s_rect shown;
  for (const s_bar& bar : m_bars)
    if (place(bar, shown))
      surface->fill_gradient_rect(&shown, &m_bar_color, &m_bar_color);
  if (m_open && place(m_open_bar, shown))
    surface->fill_gradient_rect(&shown, &m_bar_color, &m_bar_color);
}

} // namespace s_core::s_gui
