/*
 * Keeps the application's saved window rectangle as four edges and applies the screen modes
 * through i_frame_port, so the rules can run without the toolkit. set_rect stores a rectangle and
 * reapplies the current mode at once. get_window_rect replaces the saved rectangle with the
 * window's present one.
 */
#include "hosts/kvr-700/s_proxy_helper.h"

#include <algorithm>
#include <limits>

namespace s_core::s_kvr700 {
namespace {

int32_t clamped(int64_t value) {
  return int32_t(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

s_window_rect kept_on(const s_window_rect& window, const s_window_rect& area) {
  // A window 1600 wide on an area 1280 wide becomes 1280; a width of 0 or less becomes 1.
  const auto fit = [](int32_t size, int32_t length) { return std::max(1, std::min(size, length)); };
  const int32_t width = fit(window.width, area.width), height = fit(window.height, area.height);
  // The position is clamped into [start, start + length - size]. For x 1200 and width 400 on an
  // area from 0 of length 1280, it gives 880. If size exceeds length (an area under 1 px), the max
  // puts it at start.
  const auto place = [](int64_t at, int64_t size, int64_t start, int64_t length) {
    return clamped(std::max(start, std::min(at, start + length - size)));
  };
  return {place(window.x, width, area.x, area.width), place(window.y, height, area.y, area.height), width,
          height};
}

s_proxy_helper::s_proxy_helper(i_frame_port& frame) : m_frame(frame), m_saved(edges_of(frame.screen())) {}

s_proxy_helper::s_edges s_proxy_helper::edges_of(const s_window_rect& rect) {
  // The sums are taken in 64 bits: x 2147483000 with width 1000 gives a right edge clamped to
  // 2147483647.
  return {rect.x, rect.y, clamped(int64_t(rect.x) + rect.width), clamped(int64_t(rect.y) + rect.height)};
}

s_window_rect s_proxy_helper::rect_of(const s_edges& edges) {
  return {edges.left, edges.top, clamped(int64_t(edges.right) - edges.left),
          clamped(int64_t(edges.bottom) - edges.top)};
}

int s_proxy_helper::set_screen_mode(bool fullscreen, bool fixedscreen) {
  m_fullscreen = fullscreen;
  m_fixedscreen = fixedscreen;
  m_frame.add_style(fullscreen || fixedscreen ? e_frame_style::thin_border : e_frame_style::sizing_frame);
  // A rectangle with no area (a profile that never held a window's place)
  // would leave a window too small to find: the screen instead.
  const s_window_rect saved = rect_of(m_saved);
  const bool empty = saved.width <= 0 || saved.height <= 0;
  // A fixed screen without fullscreen keeps the saved rectangle, with a thin border.
  m_frame.place(fullscreen || empty ? m_frame.screen() : kept_on(saved, m_frame.work_area()));
  return 1;
}

void s_proxy_helper::set_rect(const s_window_rect* rect) {
  if (!rect)
    return;
  m_saved = edges_of(*rect);
  set_screen_mode(m_fullscreen, m_fixedscreen);
}

void s_proxy_helper::get_window_rect(s_window_rect* rect) {
  m_saved = edges_of(m_frame.window_rect());
  if (rect)
    *rect = rect_of(m_saved);
}

void s_proxy_helper::get_saved_rect(s_window_rect* rect) {
  if (rect)
    *rect = rect_of(m_saved);
}

void s_proxy_helper::begin_drag(bool pressed) {
  if (pressed && !m_fixedscreen)
    m_frame.begin_move();
}

void s_proxy_helper::close() {
  m_frame.post_close();
}

} // namespace s_core::s_kvr700
