#include "tools/demo-screen/operator_hand.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

#include "platform/utf16.h"
#include "tools/picture/png_writer.h"

// Last: X's macros clash with other names.
#include <X11/keysym.h>

namespace s_core::s_demo {

using s_test::s_screen_rect;

namespace {

constexpr auto settle = std::chrono::milliseconds(700); // the program takes in a click

} // namespace

Window s_operator_hand::wait_for_window(const s_test::s_x_display& x) {
  Window window = 0;
  if (!wait_for([&] { return (window = x.find_window("kvr-700")) != 0; }, start_limit))
    return 0;
  const s_operator_hand hand(x, window);
  if (!wait_for([&] { return s_test::s_x_display::colours_in(hand.pixels(), 8) >= 8; }, start_limit))
    return 0;
  return window;
}

s_screen_rect s_operator_hand::on_screen() const {
  s_screen_rect r = m_x.geometry(m_window);
  const Screen* screen = DefaultScreenOfDisplay(m_x.display());
  const int right = std::min(r.x + r.width, WidthOfScreen(screen));
  const int bottom = std::min(r.y + r.height, HeightOfScreen(screen));
  r.x = std::max(r.x, 0);
  r.y = std::max(r.y, 0);
  r.width = std::max(0, right - r.x);
  r.height = std::max(0, bottom - r.y);
  return r;
}

void s_operator_hand::click(s_spot spot, int shift, bool twice) const {
  const s_screen_rect r = m_x.geometry(m_window);
  m_x.move_pointer(r.x + r.width - spot.from_right - shift, r.y + r.height - spot.from_bottom);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  m_x.click();
  if (twice)
    m_x.click();
  std::this_thread::sleep_for(settle);
}

bool s_operator_hand::ping() const {
  const std::vector<uint8_t> off = hold_still(ping_button, 0);
  for (int attempt = 0; attempt < 5; ++attempt) {
    click(ping_button);
    if (hold_still(ping_button, 0) != off)
      return true;
  }
  return false;
}

void s_operator_hand::next_variant() const {
  const std::vector<uint8_t> before = pixels();
  click(colour_button);
  wait_for([&] { return pixels() != before; }, action_limit);
}

void s_operator_hand::open_chooser() const {
  click(settings_tab);
  click(player_button);
  click(choose_button);
  // The chooser docks: the side strip moves left by its width.
  hold_still(play_button, docked_width);
}

void s_operator_hand::double_click_row(int row) const {
  const s_screen_rect r = m_x.geometry(m_window);
  m_x.move_pointer(r.x + r.width - docked_width + first_row_from_left,
                   r.y + first_row_from_top + row * row_height);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  m_x.click();
  m_x.click();
}

bool s_operator_hand::choose_row(int row, std::chrono::steady_clock::duration limit) const {
  double_click_row(row);
  return wait_for([&] { return enabled(play_button, docked_width); }, limit);
}

bool s_operator_hand::play() const {
  if (!wait_for([&] { return enabled(play_button, 0); }, action_limit))
    return false;
  click(play_button);
  return true;
}

bool s_operator_hand::play_first_recording() const {
  open_chooser();
  // The chooser lists the records folder as the player reads each file:
  // the file is taken once the play button is no longer greyed.
  bool chosen = false;
  for (int attempt = 0; attempt < 5 && !chosen; ++attempt)
    chosen = choose_first_row(std::chrono::seconds(3));
  close_chooser();
  return play();
}

std::vector<uint8_t> s_operator_hand::hold_still(s_spot spot, int shift) const {
  std::vector<uint8_t> look = look_at(spot, shift);
  int still = 0;
  wait_for(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const std::vector<uint8_t> now = look_at(spot, shift);
        still = now == look ? still + 1 : 0;
        look = now;
        return still >= 4;
      },
      action_limit);
  return look;
}

std::vector<uint8_t> s_operator_hand::look_at(s_spot spot, int shift) const {
  const s_screen_rect r = m_x.geometry(m_window);
  return m_x.pixels(
      {r.x + r.width - spot.from_right - shift - 6, r.y + r.height - spot.from_bottom - 6, 12, 12});
}

// In every light variant an enabled icon is tinted in the text's colour,
// which stands out from the button's face (dark on the day's light face,
// light on the dusk's and the night's dark one), and a disabled one in a
// shade close to the face. Row by row, the icon's fill and the face are the
// two colours most pixels of the row have: the button is enabled when they
// differ clearly in brightness in a few rows.
bool s_operator_hand::enabled(s_spot spot, int shift) const {
  constexpr int side = 12, min_run = 3, min_contrast = 40, min_rows = 3;
  const std::vector<uint8_t> look = look_at(spot, shift);
  if (look.size() < size_t(side * side * 4))
    return false;
  const auto brightness = [](uint32_t rgb) {
    return (int(rgb >> 16) * 299 + int((rgb >> 8) & 0xFF) * 587 + int(rgb & 0xFF) * 114) / 1000;
  };
  int contrasting = 0;
  for (int y = 0; y < side; ++y) {
    std::map<uint32_t, int> counts;
    for (int x = 0; x < side; ++x) {
      const uint8_t* p = &look[size_t(y * side + x) * 4];
      ++counts[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
    }
    std::vector<std::pair<int, uint32_t>> common;
    for (const auto& [rgb, n] : counts)
      if (n >= min_run)
        common.emplace_back(n, rgb);
    if (common.size() < 2)
      continue;
    std::partial_sort(common.begin(), common.begin() + 2, common.end(), std::greater<>());
    contrasting += std::abs(brightness(common[0].second) - brightness(common[1].second)) >= min_contrast;
  }
  return contrasting >= min_rows;
}

bool s_operator_hand::save(const std::string& file, std::string& error) const {
  const s_screen_rect area = on_screen();
  const std::vector<uint8_t> shot = m_x.pixels(area);
  std::wstring why;
  if (shot.empty()) {
    error = "nothing read from the screen";
    return false;
  }
  if (!s_picture::write_png(s_platform::from_utf8(file), area.width, area.height, shot.data(), why)) {
    error = s_platform::to_utf8(why);
    return false;
  }
  return true;
}

bool s_operator_hand::close() const {
  const std::vector<Window> before = m_x.top_windows();
  m_x.request_close(m_window);
  Window confirmation = 0;
  if (!wait_for(
          [&] {
            for (Window w : m_x.top_windows())
              if (std::find(before.begin(), before.end(), w) == before.end())
                confirmation = w;
            return confirmation != 0;
          },
          action_limit))
    return false;
  m_x.focus(confirmation);
  m_x.type(XK_Return);
  return true;
}

} // namespace s_core::s_demo
