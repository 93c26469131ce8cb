#pragma once
#include "shared/sounder_states.h"
#include "shared/view_blocks.h"

namespace s_core::s_dlgpack {

// What the bottom-search page keeps of a transceiver, per channel (index 0
// the low channel, 1 the high one): how the bottom is searched, and whether
// this channel's depth is the one put out.
struct s_prop_ground_search {
  struct s_channel {
    s_sounder::e_type_search type = s_sounder::e_type_search::adaptive;
    signed char level = -12; // dB
    bool enabled = true;
    bool depth_out = false;
  };
  s_channel channels[2];
};

// What the sensor page keeps of a transceiver: whether its low channel is a
// trawl channel, and which catch sensors are in use.
struct s_prop_sensor_data {
  bool is_trawl = false;
  s_catch_sensor_struct catches;
};

} // namespace s_core::s_dlgpack
