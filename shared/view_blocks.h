#pragma once

namespace s_core {

// Which blocks of the main screen the operator shows, one flag per block, in the
// order the profile stores them.

struct s_nav_blocks_struct {
  bool time = false;
  bool coordinates = false;
  bool speed = false;
  bool heading = false;
};

struct s_snd_blocks_struct {
  bool temperature = false;
};

struct s_trawl_blocks_struct {
  bool temperature = false;
  bool depth = false;
  bool catches = false;
};

struct s_trn_blocks_struct {
  bool gain = false;
  bool tvg = false;
  bool filter = false;
  bool velocity = false;
  bool power = false;
  bool alarm = false;
};

// Catch sensors 1 to 4 shown.
struct s_catch_sensor_struct {
  bool sensor[4] = {false, false, false, false};

  bool operator==(const s_catch_sensor_struct&) const = default;
};

} // namespace s_core
