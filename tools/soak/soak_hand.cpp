// The operator's hand for a long watch (tools/soak): on the display
// program's window ("kvr-700") of $DISPLAY it does, in a random order drawn
// from the seed, what an operator does over hours: presses the camera,
// opens and closes the settings panel, turns the wheel over the echo views,
// picks every tab along the bottom (read off the screen), takes the next
// colour variant, resizes the window and gives its size back, and switches
// the recording on and off (on for part of the time). Each action is
// printed with the second it was done.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/screen_tabs.h"
#include "tests/support/x_display.h"

using namespace s_core;
using s_test::s_screen_rect;
using s_test::s_x_display;
using t_clock = std::chrono::steady_clock;

namespace {

constexpr const char* usage = R"(usage: soak-hand --seconds N --types LIST [--seed S] [--commands FILE]
The operator's hand of tools/soak/soak on the display program's window.
  --seconds N      how long it works
  --seed S         the order of its actions (1)
  --types LIST     the transceivers' kinds, comma-separated (sounder: two
                   view tabs, trawl: one)
  --commands FILE  read before each action: "hide K" keeps transceiver K's
                   views (from 0) hidden behind another's tab, "show" ends that
)";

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
  // `owners`: the transceiver of each view tab, left to right.
  s_hand(const s_x_display& x, Window window, unsigned seed, std::vector<int> owners, std::string commands)
      : m_x(x), m_window(window), m_random(seed), m_start(t_clock::now()), m_owners(std::move(owners)),
        m_commands(std::move(commands)) {
    const Screen* screen = DefaultScreenOfDisplay(m_x.display());
    m_screen_width = WidthOfScreen(screen);
    m_screen_height = HeightOfScreen(screen);
  }

  // The tabs as the window starts, by day.
  void look_at_tabs() { tabs(area()); }

  // The command of the file, then one action drawn from the table.
  void act() {
    follow_command();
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

  // "hide K" once: another transceiver's view tab taken, and kept to such
  // tabs; "show": the user panel's tab, every view, taken again.
  void follow_command() {
    std::ifstream in(m_commands);
    std::string word;
    int transceiver = -1;
    in >> word >> transceiver;
    if (word == "hide" && transceiver >= 0 && m_hidden != transceiver) {
      m_hidden = transceiver;
      if (take_tab(e_tab_kind::view_but_hidden))
        say("hidden: transceiver " + std::to_string(transceiver + 1));
      else
        say("cannot hide transceiver " + std::to_string(transceiver + 1) + ": tabs not read");
    } else if (word == "show" && m_hidden >= 0) {
      m_hidden = -1;
      if (take_tab(e_tab_kind::user_panel))
        say("shown: every view");
    }
  }

  enum class e_tab_kind { any, view_but_hidden, user_panel };

  // A tab of the bottom row: the views' tabs (the transceivers' in turn),
  // the user panel's, then the side strip's, read off the screen. A strip
  // tab is left for its first (the main page with the buttons) after a
  // while. False when the tabs cannot be read.
  bool take_tab(e_tab_kind kind) {
    const s_screen_rect r = area();
    const size_t views = m_owners.size();
    const std::optional<s_test::s_tab_band> read = tabs(r);
    if (!read)
      return false;
    const s_test::s_tab_band& band = *read;
    std::vector<size_t> choice;
    for (size_t i = 0; i < band.captions.size(); ++i) {
      const bool other_view = i < views && m_owners[i] != m_hidden;
      const bool strip = i > views;
      switch (kind) {
      case e_tab_kind::user_panel:
        if (i == views)
          choice.push_back(i);
        break;
      case e_tab_kind::view_but_hidden:
        if (other_view)
          choice.push_back(i);
        break;
      case e_tab_kind::any:
        if (m_hidden < 0 || other_view || strip)
          choice.push_back(i);
        break;
      }
    }
    if (choice.empty())
      return false;
    const size_t i = choice[size_t(draw(0, int(choice.size()) - 1))];
    const s_test::s_tab_caption& tab = band.captions[i];
    click_at(r.x + (tab.left + tab.right) / 2, r.y + (tab.top + tab.bottom) / 2);
    m_x.move_pointer(r.x + 2, r.y + 2);
    const std::string what = i < views ? "tab " + std::to_string(i + 1) + " (transceiver " +
                                             std::to_string(m_owners[i] + 1) + "'s view)"
                             : i == views ? std::string("tab of the user panel")
                                          : "tab " + std::to_string(i - views) + " of the side strip";
    say(what);
    if (i > views + 1) {
      pause_ms(draw(1000, 3000));
      const s_test::s_tab_caption& main = band.captions[views + 1];
      click_at(r.x + (main.left + main.right) / 2, r.y + (main.top + main.bottom) / 2);
      m_x.move_pointer(r.x + 2, r.y + 2);
      say("the side strip's main page again");
    }
    pause_ms(500);
    return true;
  }

  void tab() {
    if (!take_tab(e_tab_kind::any))
      say("tab: the tabs not read");
  }

  // The tabs of a window of this size: read off the screen, or as last read
  // at this size (where they stand does not change with the colours, and
  // the night's are not read).
  std::optional<s_test::s_tab_band> tabs(const s_screen_rect& r) {
    const s_test::s_tab_band band = s_test::read_tab_band(m_x.pixels(r), r.width, r.height);
    const std::pair size{r.width, r.height};
    if (band.captions.size() == m_owners.size() + 3)
      return m_tabs[size] = band;
    const auto kept = m_tabs.find(size);
    if (kept == m_tabs.end())
      return std::nullopt;
    return kept->second;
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
  std::vector<int> m_owners;
  std::string m_commands;
  std::map<std::pair<int, int>, s_test::s_tab_band> m_tabs; // by window size
  int m_hidden = -1;                                        // the transceiver whose views stay hidden
  int m_screen_width = 0, m_screen_height = 0;
  bool m_recording = false;
  long m_next_record_toggle = 60;
};

// The transceiver of each view tab: a sounder's two, a trawl sonar's one.
std::optional<std::vector<int>> owners_of(const std::string& types) {
  std::vector<int> owners;
  std::istringstream in(types);
  int transceiver = 0;
  for (std::string kind; std::getline(in, kind, ','); ++transceiver) {
    if (kind != "sounder" && kind != "trawl")
      return std::nullopt;
    owners.insert(owners.end(), kind == "sounder" ? 2 : 1, transceiver);
  }
  return owners;
}

} // namespace

int main(int argc, char** argv) {
  long seconds = -1;
  unsigned seed = 1;
  std::string commands;
  std::vector<int> owners;
  bool good = argc % 2 == 1;
  for (int i = 1; good && i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--seconds") {
      seconds = std::atol(value.c_str());
    } else if (option == "--seed") {
      seed = unsigned(std::atol(value.c_str()));
    } else if (option == "--commands") {
      commands = value;
    } else if (option == "--types") {
      const auto found = owners_of(value);
      good = found.has_value();
      owners = found.value_or(std::vector<int>{});
    } else {
      good = false;
    }
  }
  if (!good || seconds < 0 || owners.empty()) {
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
  s_hand hand(x, window, seed, owners, commands);
  hand.look_at_tabs();
  const auto end = t_clock::now() + std::chrono::seconds(seconds);
  std::mt19937 gaps(seed + 1);
  while (t_clock::now() < end) {
    hand.act();
    pause_ms(std::uniform_int_distribution<int>(1000, 5000)(gaps));
  }
  return 0;
}
