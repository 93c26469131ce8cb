// The demo installation's first profile:
//   demo-profile [--depth METRES] FILE
// writes the operator's profile a fresh installation would have, with echo
// views deep enough to show the simulated sea at once: 100 m on both
// channels of a sounder, 100 m up and 20 m down for a trawl sonar (its
// trawl mode up and down); the window on the whole screen of $DISPLAY,
// where the program puts it at its first start. Everything else keeps the
// defaults. --depth gives the sounders' views and the trawl sonar's upward
// one another depth of the views' table: the transceivers ping as fast as
// the deepest view allows (20 m or less: ten pings a second).
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "panelset/echogram/freq_panel_scales.h"
#include "platform/utf16.h"
#include "tools/demo-profile/demo_profile.h"

using namespace s_core;

namespace {

constexpr const char* usage = "usage: demo-profile [--depth METRES] FILE\n"
                              "Writes the demo's first operator profile to FILE.\n";

// The index of a depth of the views' table; -1 when it is none of them.
int range_index(const std::string& metres) {
  for (int i = 0; i < s_gui::depth_range_count; ++i)
    if (metres == std::to_string(int(s_gui::depth_ranges[i])))
      return i;
  return -1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(usage, stdout);
    return 0;
  }
  int range = s_demo::range_100_m;
  if (argc == 4 && std::string(argv[1]) == "--depth")
    range = range_index(argv[2]);
  if (!(argc == 2 || argc == 4) || range < 0 || argv[argc - 1][0] == '-' ||
      (argc == 4 && std::string(argv[1]) != "--depth")) {
    std::fputs(usage, stderr);
    return 2;
  }
  s_profile_settings record = s_demo::demo_profile(uint8_t(range));
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("demo-profile: no X display\n", stderr);
    return 1;
  }
  record.view.window_rect = {0, 0, DisplayWidth(display, DefaultScreen(display)),
                             DisplayHeight(display, DefaultScreen(display))};
  XCloseDisplay(display);
  std::string error;
  if (!s_demo::save_profile(record, s_platform::from_utf8(argv[argc - 1]), error)) {
    std::fprintf(stderr, "demo-profile: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
