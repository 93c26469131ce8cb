#pragma once
#include <cstdint>

#include "shared/s_data_sounder.h"
#include "shared/sounder_states.h"

namespace s_core::s_dlgpack {

// The settings of one sounder channel as the events last told them.
struct s_snd_channel_state {
  s_sounder::e_fm_state chirp = s_sounder::e_fm_state::off;
  s_sounder::e_power_state power = s_sounder::e_power_state::minimum;
  s_sounder::e_tvg_sd_state tvg = s_sounder::e_tvg_sd_state::off;
  uint8_t gain = 0; // 0 to 15
  bool auto_gain = false;
  s_sounder::e_12db_state add_12db = s_sounder::e_12db_state::off;
  uint32_t frequency = 0; // Hz, from the first announcement
};

// The settings of the trawl channel (the low channel in trawl mode).
struct s_trawl_channel_state {
  s_sounder::e_tvg_tr_state tvg_up = s_sounder::e_tvg_tr_state::minimum;
  s_sounder::e_tvg_tr_state tvg_down = s_sounder::e_tvg_tr_state::minimum;
  s_sounder::e_gain_trawl_state gain_up = s_sounder::e_gain_trawl_state::minimum;
  s_sounder::e_gain_trawl_state gain_down = s_sounder::e_gain_trawl_state::minimum;
  uint8_t gain = 0; // 0 to 7
  s_sounder::e_12db_state add_12db = s_sounder::e_12db_state::off;
  bool auto_gain = false;
  uint32_t trawl_type = 0; // 0 none, 1 to 4 the transducer arrangement
  s_sounder::e_trawl_mode trawl_mode = s_sounder::e_trawl_mode::upper;
};

// One live transceiver as the transceiver page knows it. Its values may come
// before its announcement: they are kept, and shown once it comes.
struct s_trn_state {
  s_data::s_cfg_sounder_struct cfg;
  bool announced = false;
  bool online = false;
  s_snd_channel_state channel1; // high frequency
  s_snd_channel_state channel0; // low frequency, when it is no trawl channel
  s_trawl_channel_state trawl;
};

} // namespace s_core::s_dlgpack
