// The demo's hand on the X display: waits for the display program's window
// to show its first frames, lets it run, saves the screen as a PNG and ends
// the program as an operator does (the close box, then the exit confirmation).
//   demo-screen [--seconds N] [--screenshot FILE] [--close]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf16.h"
#include "tests/support/x_display.h"
#include "tools/picture/png_writer.h"

// Last: X's macros clash with other names.
#include <X11/keysym.h>

using namespace s_core;
using s_test::s_screen_rect;
using s_test::s_x_display;

namespace {

constexpr const char* usage = R"(usage: demo-screen [options]
Waits for the display program's window ("kvr-700") on $DISPLAY to draw.

  --seconds N        then lets it run N seconds (0)
  --screenshot FILE  then saves the window as a PNG and prints when
  --close            then ends it: the close box and the exit confirmation
  --help             prints this and exits
)";

constexpr auto start_limit = std::chrono::seconds(90); // a loaded machine starts slowly
constexpr auto action_limit = std::chrono::seconds(15);

template <class F> bool wait_for(F done, std::chrono::steady_clock::duration limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The part of the window that lies on the screen.
s_screen_rect on_screen(const s_x_display& x, Window window) {
  s_screen_rect r = x.geometry(window);
  const Screen* screen = DefaultScreenOfDisplay(x.display());
  const int right = std::min(r.x + r.width, WidthOfScreen(screen)),
            bottom = std::min(r.y + r.height, HeightOfScreen(screen));
  r.x = std::max(r.x, 0);
  r.y = std::max(r.y, 0);
  r.width = std::max(0, right - r.x);
  r.height = std::max(0, bottom - r.y);
  return r;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "demo-screen: %s\n", why.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  std::string screenshot;
  bool close = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::fputs(usage, stdout);
      return 0;
    } else if (a == "--close") {
      close = true;
    } else if ((a == "--seconds" || a == "--screenshot") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (a == "--screenshot") {
        screenshot = value;
        continue;
      }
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
  // Drawn: the themed main screen, not one colour.
  if (!wait_for([&] { return s_x_display::colours_in(x.pixels(on_screen(x, window)), 8) >= 8; }, start_limit))
    return fail("the display program's window shows no frame");

  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));

  if (!screenshot.empty()) {
    const s_screen_rect area = on_screen(x, window);
    const auto taken = std::chrono::system_clock::now();
    const std::vector<uint8_t> pixels = x.pixels(area);
    if (pixels.empty())
      return fail("the screen cannot be read");
    std::wstring error;
    if (!s_picture::write_png(s_platform::from_utf8(screenshot), area.width, area.height, pixels.data(),
                              error))
      return fail(s_platform::to_utf8(error));
    std::printf(
        "demo-screen: %s taken at %lld ms\n", screenshot.c_str(),
        (long long)std::chrono::duration_cast<std::chrono::milliseconds>(taken.time_since_epoch()).count());
    std::fflush(stdout);
  }

  if (close) {
    // The close box asks first, in a window of its own; its exit button has
    // the keyboard.
    const std::vector<Window> before = x.top_windows();
    x.request_close(window);
    Window confirmation = 0;
    if (!wait_for(
            [&] {
              for (Window w : x.top_windows())
                if (std::find(before.begin(), before.end(), w) == before.end())
                  confirmation = w;
              return confirmation != 0;
            },
            action_limit))
      return fail("no exit confirmation came");
    x.focus(confirmation);
    x.type(XK_Return);
  }
  return 0;
}
