#pragma once
// What the demo's runs are read against: the simulator's journal (what it
// sent, and when), the theme's fonts as the display program takes them, and
// the bottom depths over the channel views found in a screenshot.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "panelset/controls/i_gui_window.h"
#include "tests/support/fake_theme_mgr.h"
#include "tools/demo-screen/tests/screen_text.h"

namespace s_core::s_test {

std::string text_of(const std::filesystem::path& file);

// One ping the simulator sent (its bottom, looking down or up) and one fix.
struct s_sent {
  int64_t ms = 0;
  std::string device;
  double bottom = 0;
  bool down = false;
};
struct s_fix_sent {
  int64_t ms = 0;
  double latitude = 0, longitude = 0, speed = 0;
};
struct s_journal {
  std::vector<s_sent> pings;
  std::vector<s_fix_sent> fixes;
};
s_journal read_journal(const std::filesystem::path& file);

// The bottoms a view of the device may show at `at_ms`: those of the three
// seconds before, in hundredths of a metre, a sample (2 cm at these depths)
// either side.
std::set<long> hundredths_near(const std::vector<s_sent>& pings, const std::string& device, bool down_only,
                               int64_t at_ms);

// The theme (its day look) as the display program takes it: the fonts and
// the data panels' frame.
struct s_theme_look {
  s_fake_theme_mgr theme;
  s_text_shapes shapes;
  bool loaded = false;
  std::wstring error;

  s_theme_look();
  s_graph::i_font* font(const wchar_t* name) { return theme.get_font(name); }
  // The side strip's look of a data panel: framed, its caption's font.
  void frame(s_gui::i_gui_window* panel);
};

// The depth readouts over channel views that show one of the values: the
// view's echogram width (which sets the readout's room and so its scale) is
// tried from `widest` down until a value is found; the values found, with
// where and at which width.
struct s_readout {
  long hundredths;
  s_spot_xy at;
  int width;
};
std::vector<s_readout> readouts(s_theme_look& look, const s_picture::s_png_image& screen,
                                const std::set<long>& values, const s_area& area, int widest = 390,
                                int narrowest = 300);

} // namespace s_core::s_test
