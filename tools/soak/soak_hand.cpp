// The operator's hand for a long watch (tools/soak): on the display
// program's window ("kvr-700") of $DISPLAY it does, in a random order drawn
// from the seed, what an operator does over hours: presses the camera,
// opens and closes the settings panel, turns the wheel over the echo views,
// picks the bottom tabs, takes the next colour variant, resizes the window
// and gives its size back, and switches the recording on and off (on for
// part of the time). Each action is printed with the second it was done.
//   soak-hand --seconds N [--seed S]
// Buttons are pressed at their places in the main screen's layout.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "tests/support/x_display.h"

using namespace s_core;
using s_test::s_screen_rect;
using s_test::s_x_display;
using t_clock = std::chrono::steady_clock;

namespace {

constexpr const char* usage = "usage: soak-hand --seconds N [--seed S]\n";

// The side strip's main page: its buttons stand in columns 178, 129, 80 and
// 31 pixels from the window's right edge and rows 155, 106 and 57 from its
// bottom, whatever the colour variant draws them like.
struct s_button {
  const char* name;
  int from_right, from_bottom;
};
constexpr s_button camera{"camera", 129, 155}, record{"record", 80, 155}, palette{"palette", 178, 57},
    settings{"settings", 31, 57};
constexpr int docked_width = 361;
constexpr int side_strip_width = 210;

void pause_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class s_hand {
public:
  s_hand(const s_x_display& x, Window window, unsigned seed)
      : m_x(x), m_window(window), m_random(seed), m_start(t_clock::now()) {
    const Screen* screen = DefaultScreenOfDisplay(m_x.display());
    m_screen_width = WidthOfScreen(screen);
    m_screen_height = HeightOfScreen(screen);
  }

  // One action drawn from the table.
  void act() {
    const int pick = draw(0, 99);
    if (pick < 12)
      press(camera);
    else if (pick < 22)
      settings_panel();
    else if (pick < 50)
      wheel();
    else if (pick < 62)
      tab();
    else if (pick < 67)
      press(palette);
    else if (pick < 77)
      resize();
    else
      hover();
    // Recording on and off in spells of a few minutes.
    if (seconds() >= m_next_record_toggle) {
      m_recording = !m_recording;
      press(record);
      say(m_recording ? "recording on" : "recording off");
      m_next_record_toggle = seconds() + draw(120, 360);
    }
  }

private:
  int draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  long seconds() const {
    return long(std::chrono::duration_cast<std::chrono::seconds>(t_clock::now() - m_start).count());
  }
  void say(const std::string& what) const {
    std::printf("%6ld s %s\n", seconds(), what.c_str());
    std::fflush(stdout);
  }
  s_screen_rect area() const { return m_x.geometry(m_window); }

  void click_at(int x, int y, unsigned button = 1) const {
    m_x.move_pointer(x, y);
    pause_ms(60);
    m_x.click(button);
  }

  void press(const s_button& button) {
    const s_screen_rect r = area();
    click_at(r.x + r.width - button.from_right, r.y + r.height - button.from_bottom);
    m_x.move_pointer(r.x + 2, r.y + 2);
    say(button.name);
    pause_ms(500);
  }

  // The settings panel docked for a few seconds, then its close box.
  void settings_panel() {
    press(settings);
    pause_ms(draw(1500, 5000));
    const s_screen_rect r = area();
    click_at(r.x + r.width - 14, r.y + 12);
    say("settings panel closed");
  }

  // The wheel over one of the views, on its depth scale or in the picture.
  void wheel() {
    const s_screen_rect r = area();
    const int views = std::max(1, r.width - side_strip_width);
    const int x = r.x + draw(10, views - 10);
    const int y = r.y + draw(40, std::max(41, r.height - 60));
    const unsigned button = draw(0, 1) ? 4 : 5;
    const int steps = draw(1, 4);
    m_x.move_pointer(x, y);
    for (int k = 0; k < steps; ++k) {
      pause_ms(80);
      m_x.click(button);
    }
    say("wheel " + std::to_string(button == 4 ? steps : -steps) + " at " + std::to_string(x - r.x) + "," +
        std::to_string(y - r.y));
  }

  // A tab of the bottom row under the views.
  void tab() {
    const s_screen_rect r = area();
    const int x = r.x + draw(20, 300);
    click_at(x, r.y + r.height - 10);
    say("tab at " + std::to_string(x - r.x));
  }

  // The pointer over the buttons a while (their tooltips), then away.
  void hover() {
    const s_screen_rect r = area();
    m_x.move_pointer(r.x + r.width - draw(20, side_strip_width - 10), r.y + r.height - draw(60, 190));
    pause_ms(draw(500, 2500));
    m_x.move_pointer(r.x + 2, r.y + 2);
    say("hover");
  }

  // Smaller for a few seconds, then the whole screen again.
  void resize() {
    const int width = draw(docked_width + side_strip_width + 100, m_screen_width);
    const int height = draw(400, m_screen_height);
    XResizeWindow(m_x.display(), m_window, unsigned(width), unsigned(height));
    XFlush(m_x.display());
    say("resize " + std::to_string(width) + "x" + std::to_string(height));
    pause_ms(draw(1000, 4000));
    XMoveResizeWindow(m_x.display(), m_window, 0, 0, unsigned(m_screen_width), unsigned(m_screen_height));
    XFlush(m_x.display());
    say("resize back");
  }

  const s_x_display& m_x;
  Window m_window;
  std::mt19937 m_random;
  t_clock::time_point m_start;
  int m_screen_width = 0, m_screen_height = 0;
  bool m_recording = false;
  long m_next_record_toggle = 60;
};

} // namespace

int main(int argc, char** argv) {
  long seconds = -1;
  unsigned seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seconds")
      seconds = std::atol(argv[i + 1]);
    else if (option == "--seed")
      seed = unsigned(std::atol(argv[i + 1]));
    else
      seconds = -1;
  }
  if (seconds < 0 || argc % 2 == 0) {
    std::fputs(usage, stderr);
    return 2;
  }
  s_x_display x;
  if (!x.is_open()) {
    std::fprintf(stderr, "soak-hand: no X display\n");
    return 1;
  }
  Window window = 0;
  const auto until = t_clock::now() + std::chrono::seconds(120);
  while ((window = x.find_window("kvr-700")) == 0 && t_clock::now() < until)
    pause_ms(200);
  if (!window) {
    std::fprintf(stderr, "soak-hand: the display program's window did not come\n");
    return 1;
  }
  pause_ms(5000); // its profile applied
  s_hand hand(x, window, seed);
  const auto end = t_clock::now() + std::chrono::seconds(seconds);
  std::mt19937 gaps(seed + 1);
  while (t_clock::now() < end) {
    hand.act();
    pause_ms(std::uniform_int_distribution<int>(1000, 5000)(gaps));
  }
  return 0;
}
