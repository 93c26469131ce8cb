// The demo's hand on the X display, as an operator's: waits for the display
// program's window to draw, starts the pinging or plays the demo recording,
// lets it run, saves the screen as a PNG and ends the program through its
// close box and the exit confirmation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf16.h"
#include "tests/support/x_display.h"
#include "tools/demo-screen/display_layout.h"
#include "tools/picture/png_writer.h"

// Last: X's macros clash with other names.
#include <X11/keysym.h>

using namespace s_core;
using namespace s_core::s_demo;
using s_test::s_screen_rect;
using s_test::s_x_display;

namespace {

constexpr const char* usage = R"(usage: demo-screen [options]
Waits for the display program's window ("kvr-700") on $DISPLAY to draw, then
in this order:

  --variant N        presses the colour button N times (0 to 3): the
                     theme's next light variant each time, from the day's
  --ping             presses the ping button
  --record           then the record button: the recorder writes what
                     arrives into the records folder
  --player           plays the recording in the records folder: the player
                     button, the chooser's first file, the play button
  --seconds N        lets it run N seconds
  --screenshot FILE  saves the window as a PNG and prints when
  --close            ends it: the close box and the exit confirmation
  --help             prints this and exits
)";

constexpr auto start_limit = std::chrono::seconds(90); // a loaded machine starts slowly
constexpr auto action_limit = std::chrono::seconds(15);
constexpr auto settle = std::chrono::milliseconds(700); // the program takes in a click
// After its first frame the program still applies the operator's profile:
// buttons pressed before that may be undone.
constexpr auto starting = std::chrono::seconds(2);

template <class F> bool wait_for(F done, std::chrono::steady_clock::duration limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "demo-screen: %s\n", why.c_str());
  return 1;
}

class s_operator {
public:
  s_operator(const s_x_display& x, Window window) : m_x(x), m_window(window) {}

  // The part of the window that lies on the screen.
  s_screen_rect on_screen() const {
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

  // A click at a spot, `shift` pixels further left (a docked chooser).
  void click(s_spot spot, int shift = 0, bool twice = false) const {
    const s_screen_rect r = m_x.geometry(m_window);
    m_x.move_pointer(r.x + r.width - spot.from_right - shift, r.y + r.height - spot.from_bottom);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_x.click();
    if (twice)
      m_x.click();
    std::this_thread::sleep_for(settle);
  }

  void ping() const { click(ping_button); }
  void record() const { click(record_button); }
  // The variant changes once the program has drawn the new look.
  void next_variant() const {
    const std::vector<uint8_t> before = m_x.pixels(on_screen());
    click(colour_button);
    wait_for([&] { return m_x.pixels(on_screen()) != before; }, action_limit);
  }

  void play_recording() const {
    click(settings_tab);
    click(player_button);
    click(choose_button);
    // The chooser docks: the side strip moves left by its width.
    hold_still(play_button, docked_width);
    // The chooser lists the records folder as the player reads each file:
    // the file is taken once the play button is no longer greyed.
    const s_screen_rect r = m_x.geometry(m_window);
    for (int attempt = 0; attempt < 5; ++attempt) {
      m_x.move_pointer(r.x + r.width - docked_width + first_row_from_left, r.y + first_row_from_top);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      m_x.click();
      m_x.click();
      if (wait_for([&] { return enabled(play_button, docked_width); }, std::chrono::seconds(3)))
        break;
    }
    click(choose_button, docked_width); // the chooser goes
    wait_for([&] { return enabled(play_button, 0); }, action_limit);
    click(play_button);
  }

  // The look round a spot once it has held still for a second (the
  // program lays its screen out again on its drawing timer).
  std::vector<uint8_t> hold_still(s_spot spot, int shift) const {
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

  // The pixels round a spot.
  std::vector<uint8_t> look_at(s_spot spot, int shift) const {
    const s_screen_rect r = m_x.geometry(m_window);
    return m_x.pixels(
        {r.x + r.width - spot.from_right - shift - 6, r.y + r.height - spot.from_bottom - 6, 12, 12});
  }

  // Whether the button's icon is drawn in the text's dark colour, not the
  // light grey of a disabled button.
  bool enabled(s_spot spot, int shift) const {
    const std::vector<uint8_t> look = look_at(spot, shift);
    int dark = 0;
    for (size_t i = 0; i + 3 < look.size(); i += 4)
      dark += look[i] + look[i + 1] + look[i + 2] < 150;
    return dark >= 8;
  }

  bool shot(const std::string& file) const {
    const s_screen_rect area = on_screen();
    const auto taken = std::chrono::system_clock::now();
    const std::vector<uint8_t> pixels = m_x.pixels(area);
    std::wstring error;
    if (pixels.empty() ||
        !s_picture::write_png(s_platform::from_utf8(file), area.width, area.height, pixels.data(), error)) {
      std::fprintf(stderr, "demo-screen: the screen cannot be saved: %s\n",
                   s_platform::to_utf8(error).c_str());
      return false;
    }
    std::printf(
        "demo-screen: %s taken at %lld ms\n", file.c_str(),
        (long long)std::chrono::duration_cast<std::chrono::milliseconds>(taken.time_since_epoch()).count());
    std::fflush(stdout);
    return true;
  }

  // The close box asks first, in a window of its own; its exit button has
  // the keyboard.
  bool close() const {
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

private:
  const s_x_display& m_x;
  Window m_window;
};

} // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  std::string screenshot;
  bool ping = false, player = false, close = false, record = false;
  int variant = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::fputs(usage, stdout);
      return 0;
    } else if (a == "--ping" || a == "--player" || a == "--close" || a == "--record") {
      (a == "--ping" ? ping : a == "--player" ? player : a == "--record" ? record : close) = true;
    } else if (a == "--variant" && i + 1 < argc) {
      const std::string value = argv[++i];
      if (value.size() != 1 || value[0] < '0' || value[0] > '3')
        return fail("bad value '" + value + "' for --variant");
      variant = value[0] - '0';
    } else if (a == "--screenshot" && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (a == "--seconds" && i + 1 < argc) {
      const std::string value = argv[++i];
      try {
        seconds = std::stod(value);
      } catch (const std::exception&) {
        seconds = -1;
      }
      if (!(seconds >= 0 && seconds <= 86400))
        return fail("bad value '" + value + "' for --seconds");
    } else {
      std::fprintf(stderr, "demo-screen: bad argument '%s'\n%s", a.c_str(), usage);
      return 2;
    }
  }

  s_x_display x;
  if (!x.is_open())
    return fail("no X display");
  Window window = 0;
  if (!wait_for([&] { return (window = x.find_window("kvr-700")) != 0; }, start_limit))
    return fail("the display program's window did not show");
  const s_operator op(x, window);
  // Drawn: the themed main screen, not one colour.
  if (!wait_for([&] { return s_x_display::colours_in(x.pixels(op.on_screen()), 8) >= 8; }, start_limit))
    return fail("the display program's window shows no frame");

  if (ping || player || record || variant > 0)
    std::this_thread::sleep_for(starting);
  for (int i = 0; i < variant; ++i)
    op.next_variant();
  if (ping)
    op.ping();
  if (record)
    op.record();
  if (player)
    op.play_recording();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  if (!screenshot.empty() && !op.shot(screenshot))
    return 1;
  if (close && !op.close())
    return fail("no exit confirmation came");
  return 0;
}
