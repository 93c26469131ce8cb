// The demo installation's first profile:
//   demo-profile [--depth METRES] [--data water,trawl] [--ascope on|off] FILE
// writes the operator's profile a fresh installation would have, with echo
// views deep enough to show the simulated sea at once: 100 m on both
// channels of a sounder, 100 m up and 20 m down for a trawl sonar (its
// trawl mode up and down); the window on the whole screen of $DISPLAY,
// where the program puts it at its first start; the data blocks a fresh
// installation shows for what the transceivers send (--data: a thermistor's
// water temperature, a trawl's sensors); the a-scope column on, as a fresh
// installation starts, or off (--ascope). Everything else keeps the
// defaults. --depth gives the sounders' views and the trawl sonar's upward
// one another depth of the views' table: the transceivers ping as fast as
// the deepest view allows (20 m or less: ten pings a second).
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "panelset/echogram/freq_panel_scales.h"
#include "platform/utf16.h"
#include "tools/demo-profile/demo_profile.h"
#include "viewshell/core/default_blocks.h"

using namespace s_core;

namespace {

constexpr const char* usage =
    "usage: demo-profile [--depth METRES] [--data water,trawl] [--ascope on|off] FILE\n"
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
  bool ascope = true;
  // What the transceivers send, as the configurations that send it.
  std::vector<s_data::s_cfg_sounder_struct> sources;
  int i = 1;
  for (; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--depth") {
      range = range_index(value);
    } else if (option == "--data") {
      for (size_t start = 0; start <= value.size();) {
        const size_t end = std::min(value.find(',', start), value.size());
        const std::string kind = value.substr(start, end - start);
        s_data::s_cfg_sounder_struct source;
        if (kind == "water") {
          source.sensor_type = 1;
        } else if (kind == "trawl") {
          source.lf_channel_kind = 1;
          source.trawl_type = 4;
        } else if (!kind.empty()) {
          range = -1;
        }
        sources.push_back(source);
        start = end + 1;
      }
    } else if (option == "--ascope" && (value == "on" || value == "off")) {
      ascope = value == "on";
    } else {
      break;
    }
  }
  if (i != argc - 1 || range < 0 || argv[i][0] == '-') {
    std::fputs(usage, stderr);
    return 2;
  }
  s_profile_settings record = s_demo::demo_profile(uint8_t(range));
  show_configured_blocks(record.view, sources);
  record.view.ascope_on = ascope;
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
