#pragma once
// What the operator reads off the display program's window, taken from the
// X server's pixels: the first echogram panel's "No conn" banner and depth
// digits, and whether a data panel's value is drawn live or greyed as lost.
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/x_display.h"

namespace s_core::s_test {

// A condition on the screen, looked at every 100 ms (reading pixels is not
// free) until it holds or `timeout_ms` passed.
template <class P> bool screen_until(P condition, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

class s_screen_reading {
public:
  // The first echogram panel's alarm banner, from the window's top left, and
  // the left of it, where a text longer than "No conn" ("Danger depth") has
  // letters; and, from the window's bottom left, where the panel's depth
  // digits stand.
  static constexpr s_screen_rect banner{20, 46, 140, 22};
  static constexpr s_screen_rect banner_left{22, 46, 24, 22};
  static constexpr s_screen_rect depth_digits{100, 109, 200, 60};

  s_screen_reading(const s_x_display& x, Window window) : m_x(x), m_window(window) {}

  // How many pixels of the area (from the window's top left) pass `test`,
  // and how many there are.
  template <class F> std::pair<size_t, size_t> count(const s_screen_rect& area, F test) const {
    const s_screen_rect w = m_x.geometry(m_window);
    const std::vector<uint8_t> rgba = m_x.pixels({w.x + area.x, w.y + area.y, area.width, area.height});
    size_t passed = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      passed += test(rgba[i], rgba[i + 1], rgba[i + 2]);
    return {passed, rgba.size() / 4};
  }
  // The banner says "No conn": its red, with no letter at its left.
  bool no_connection_shown() const {
    const auto red = count(banner, [](int r, int g, int b) { return r > 200 && g < 110 && b < 110; });
    const auto white = count(banner_left, [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; });
    return red.second > 0 && red.first * 10 >= red.second * 4 && white.first == 0;
  }
  // The depth digits are drawn: their dark outline.
  bool depth_shown() const {
    const s_screen_rect at{depth_digits.x, m_x.geometry(m_window).height - depth_digits.y, depth_digits.width,
                           depth_digits.height};
    return count(at, [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; }).first > 50;
  }

  // How a data panel's value is drawn (in the day variant): in the live
  // colour (black), in the lost colour (a mid grey no live glyph reaches in
  // its body, only at its edges), or not at all.
  enum class e_value { none, live, lost };
  // `area`: where the value stands in the panel (not its caption), from the
  // window's top left.
  e_value value_look(const s_screen_rect& area) const {
    const size_t dark = count(area, [](int r, int g, int b) { return r < 40 && g < 40 && b < 40; }).first;
    const size_t grey =
        count(area, [](int r, int g, int b) { return near(r, 84) && near(g, 82) && near(b, 78); }).first;
    if (dark >= 12)
      return e_value::live;
    return grey >= 12 ? e_value::lost : e_value::none;
  }

private:
  static bool near(int value, int target) { return value >= target - 12 && value <= target + 12; }

  const s_x_display& m_x;
  Window m_window;
};

} // namespace s_core::s_test
