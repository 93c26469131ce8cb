// The demo installation's first profile:
//   demo-profile [--depth METRES] [--data water,trawl] FILE
// writes the operator's profile a fresh installation would have, with echo
// views deep enough to show the simulated sea at once: 100 m on both
// channels of a sounder, 100 m up and 20 m down for a trawl sonar (its
// trawl mode up and down); the window on the whole screen of $DISPLAY,
// where the program puts it at its first start; the data blocks a fresh
// installation shows for what the transceivers send (--data: a thermistor's
// water temperature, a trawl's sensors). Everything else keeps the
// defaults. --depth gives the sounders' views and the trawl sonar's upward
// one another depth of the views' table: the transceivers ping as fast as
// the deepest view allows (20 m or less: ten pings a second).
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "panelset/echogram/freq_panel_scales.h"
#include "platform/utf16.h"
#include "shared/i_profile.h"
#include "shared/s_result.h"
#include "viewshell/core/current_profile.h"
#include "viewshell/core/default_blocks.h"
#include "viewshell/core/profile_blob.h"

using namespace s_core;

namespace {

// Indices of the echo views' depth table.
constexpr uint8_t range_20_m = 3, range_100_m = 8;

constexpr const char* usage = "usage: demo-profile [--depth METRES] [--data water,trawl] FILE\n"
                              "Writes the demo's first operator profile to FILE.\n";

// The index of a depth of the views' table; -1 when it is none of them.
int range_index(const std::string& metres) {
  for (int i = 0; i < s_gui::depth_range_count; ++i)
    if (metres == std::to_string(int(s_gui::depth_ranges[i])))
      return i;
  return -1;
}

struct s_releaser {
  void operator()(i_ref* p) const { p->release(); }
};

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(usage, stdout);
    return 0;
  }
  int range = range_100_m;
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
    } else {
      break;
    }
  }
  if (i != argc - 1 || range < 0 || argv[i][0] == '-') {
    std::fputs(usage, stderr);
    return 2;
  }
  s_profile_settings record;
  // Pinging as fast as the ranges allow.
  record.dlt_pingrate = 0;
  for (s_sounder_profile& sounder : record.sounders) {
    sounder.hf.shift_byte = uint8_t(range);
    sounder.lf.shift_byte = uint8_t(range);
    sounder.trawl.shift_byte_up = uint8_t(range);
    sounder.trawl.shift_byte_down = range_20_m;
    sounder.trawl.trawl_mode = s_sounder::e_trawl_mode::upper_lower;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("demo-profile: no X display\n", stderr);
    return 1;
  }
  show_configured_blocks(record.view, sources);
  record.view.window_rect = {0, 0, DisplayWidth(display, DefaultScreen(display)),
                             DisplayHeight(display, DefaultScreen(display))};
  XCloseDisplay(display);
  std::unique_ptr<i_profile, s_releaser> store(create_profile_object());
  if (!store) {
    std::fputs("demo-profile: no profile store\n", stderr);
    return 1;
  }
  const std::wstring path = s_platform::from_utf8(argv[argc - 1]);
  const std::vector<uint8_t> blob = write_profile_blob(record);
  s_result result;
  store->save(&result, path.c_str(), L"", blob.data(), int(blob.size()));
  if (!result.ok()) {
    std::fprintf(stderr, "demo-profile: cannot write '%s': %ls\n", argv[argc - 1],
                 format_result_code(result.code).c_str());
    return 1;
  }
  return 0;
}
