#pragma once
#include <cstdint>
#include <string>

#include "shared/i_window.h"
#include "shared/sounder_states.h"
#include "shared/view_blocks.h"

// The operator's settings as the profile keeps them. Each record lists its
// fields in the order of the profile blob (profile_archive.cpp reads and
// writes them in that order) and starts with the defaults of a fresh
// installation. Reserved fields are carried so that the blob keeps its shape;
// nothing reads them. Settings added since take reserved bytes, which
// earlier profiles hold as 0: 0 is their default, so such a profile loads
// as it was.
namespace s_core {

// One sounder channel (HF, or LF without a trawl transducer).
struct s_channel_profile {
  s_sounder::e_mode_view_main view_mode_main = s_sounder::e_mode_view_main::none;
  s_sounder::e_mode_view_ext view_mode_ext = s_sounder::e_mode_view_ext::pelagic;
  int32_t ext_view = 0; // extended display mode: 0 main only, 1 with extended view, 2 with graph
  s_sounder::e_snd_filter ping_filter = s_sounder::e_snd_filter::off;
  s_sounder::e_fm_state fm = s_sounder::e_fm_state::off;
  s_sounder::e_power_state power = s_sounder::e_power_state::minimum;
  s_sounder::e_tvg_sd_state tvg = s_sounder::e_tvg_sd_state::off;
  s_sounder::e_12db_state add_12db = s_sounder::e_12db_state::off;
  int32_t depth_alarm = 10;
  int32_t danger_depth_alarm = 10;
  int16_t filter_db = 0;
  int16_t filter_db_ext = 0;
  uint8_t scale_db = 1;      // 1, 3 or 6 dB a colour step
  int8_t palette_gain = 0;   // the views' palette shift, -30..30 (a reserved byte before)
  uint8_t shift_byte = 0;
  uint8_t shift_byte_ext = 0;
  int8_t palette_gain_ext = 0; // the extended view's (a reserved byte before)
  uint16_t shift = 0;
  uint16_t shift_ext = 0;
  uint16_t reserved_3 = 0;
  uint8_t gain = 6; // 0..15
  uint8_t reserved_4 = 0;
  bool gain_auto = false;
  s_sounder::e_type_search search_type = s_sounder::e_type_search::adaptive;
  int8_t search_level = -12; // dB
  bool search_on = true;
  uint8_t depth_out_channel = 0;
  // e_alarm_files_idx 0 depth more, 1 depth less, 2 danger depth
  std::wstring alarm_files[3] = {L"alarm1.wav", L"alarm2.wav", L"danger.wav"};

  bool operator==(const s_channel_profile&) const = default;
};

// The LF channel of a sounder with a trawl transducer arrangement.
struct s_trawl_profile {
  s_sounder::e_mode_view_main view_mode_main = s_sounder::e_mode_view_main::none;
  s_sounder::e_mode_view_main view_mode_main_copy = s_sounder::e_mode_view_main::none;
  s_sounder::e_mode_view_ext view_mode_ext = s_sounder::e_mode_view_ext::pelagic;
  int32_t ext_view = 0; // layout of the trawl panel, 0..6
  s_sounder::e_snd_filter ping_filter = s_sounder::e_snd_filter::off;
  s_sounder::e_tvg_tr_state tvg_up = s_sounder::e_tvg_tr_state::minimum;
  s_sounder::e_tvg_tr_state tvg_down = s_sounder::e_tvg_tr_state::minimum;
  s_sounder::e_gain_trawl_state gain_up = s_sounder::e_gain_trawl_state::minimum;
  s_sounder::e_gain_trawl_state gain_down = s_sounder::e_gain_trawl_state::minimum;
  s_sounder::e_12db_state add_12db = s_sounder::e_12db_state::off;
  int32_t depth_alarm_up = 10;
  int32_t depth_alarm_down = 20;
  int32_t reserved_1 = 1;
  s_sounder::e_trawl_mode trawl_mode = s_sounder::e_trawl_mode::lower;
  int16_t filter_db = 0;
  int16_t filter_db_ext = 0;
  uint8_t scale_db = 1;
  int8_t palette_gain = 0; // both directions' palette shift, -30..30 (a reserved byte before)
  uint8_t shift_byte_up = 0;
  uint8_t shift_byte_down = 0;
  uint8_t shift_byte_ext = 0;
  int8_t palette_gain_ext = 0; // the extended view's (a reserved byte before)
  uint16_t shift_up = 0;
  uint16_t shift_down = 0;
  uint16_t shift_ext = 0;
  uint16_t reserved_4 = 0;
  uint8_t gain = 6;
  uint8_t reserved_5 = 0;
  bool gain_auto = false;
  s_sounder::e_type_search search_type = s_sounder::e_type_search::adaptive;
  int8_t search_level = -12;
  bool search_on = true;
  uint8_t depth_out_channel = 0;
  uint8_t reserved_6 = 0;
  s_catch_sensor_struct catch_sensors;
  // e_alarm_files_idx 3 trawl up .. 7 damaged cable
  std::wstring alarm_files[5] = {L"alarm1.wav", L"alarm2.wav", L"catch1.wav", L"catch2.wav", L"cable.wav"};

  bool operator==(const s_trawl_profile&) const = default;
};

// The alarm file slots the trawl record holds start at this index.
inline constexpr int32_t first_trawl_alarm_file = 3;

// One installed sounder, by its index in the manager's list.
struct s_sounder_profile {
  s_channel_profile hf;
  s_channel_profile lf;
  s_trawl_profile trawl;
};

struct s_view_profile {
  s_nav_blocks_struct nav_blocks{true, true, true, true};
  s_snd_blocks_struct snd_blocks;
  s_trawl_blocks_struct trawl_blocks;
  s_trn_blocks_struct trn_blocks;
  // As the host window reports it; the file names the four values left,
  // top, right and bottom.
  s_window_rect window_rect;
  uint8_t ctrl_panel_side = 1; // 0 left, 1 right
  uint8_t active_tab = 0;
  uint8_t theme_variant = 0; // 0 day, 1 dusk, 2 night, 3 night inverse
  uint8_t reserved = 0;
  uint8_t scroll_speed = 1; // 1, 2, 4, 8 or 16
  uint8_t grid_lines = 5;
  bool extension_panel = true;
  bool ascope_on = true;
  bool sound_alarms_on = false;
  std::string palette = "white_theme";
};

struct s_record_play_profile {
  int32_t player_speed = 50;    // 20..500
  int32_t record_file_size = 5; // megabytes, 5..100
  s_gui::e_type_record record_type = s_gui::e_type_record::without_limit;
  // Navigation data: 0 as the recorder starts (a profile that never kept
  // the choice), 1 not recorded, 2 recorded (a reserved byte before).
  uint8_t record_nav = 0;
};

inline constexpr int profile_sounders = 4;

struct s_profile_settings {
  s_sounder_profile sounders[profile_sounders];
  int32_t dlt_pingrate = 500;
  int32_t range_pingrate = 100;
  int16_t velocity = 1500; // m/s
  uint8_t external_sync = 0;
  s_view_profile view;
  s_record_play_profile record_play;
};

} // namespace s_core
