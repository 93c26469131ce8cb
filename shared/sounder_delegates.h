#pragma once
#include <cstdint>

#include "shared/delegates.h"
#include "shared/i_echo_channel.h"
#include "shared/id_trn_channel.h"
#include "shared/sounder_states.h"
#include "shared/view_blocks.h"

namespace s_core::s_data {
struct s_cfg_sounder_struct; // the transceiver configuration report ("CFS1")
}

namespace s_core::s_gui {

// Events about the echo sounder and the echogram display, owned by value by the
// application object. Panels and settings pages get a pointer to it in
// connect_delegates (before the control bundle) and remove their subscriptions in
// disconnect_delegates. The channel argument is valid only during the call.
//
// Each event's type and member share the event's name: the member hides the type,
// which stays reachable as decltype(bundle.name). Members are constructed in this
// order and destroyed in reverse; the order is part of the contract.
struct s_gui_sounder_delegates {
  using channel = const i_id_trn_channel*;

  struct s_set_ranges_sounder_dlgt : tpl_s_delegate2<channel, unsigned short> {
  } s_set_ranges_sounder_dlgt;
  // channel, shift in metres, range index (main view; the _ext one: extended view)
  struct s_set_shift_range_snd_dlgt : tpl_s_delegate3<channel, unsigned short, unsigned char> {
  } s_set_shift_range_snd_dlgt;
  struct s_set_shift_range_snd_ext_dlgt : tpl_s_delegate3<channel, unsigned short, unsigned char> {
  } s_set_shift_range_snd_ext_dlgt;
  struct s_set_tvg_dlgt : tpl_s_delegate2<channel, s_sounder::e_tvg_sd_state> {
  } s_set_tvg_dlgt;
  struct s_set_power_dlgt : tpl_s_delegate2<channel, s_sounder::e_power_state> {
  } s_set_power_dlgt;
  struct s_set_fm_dlgt : tpl_s_delegate2<channel, s_sounder::e_fm_state> {
  } s_set_fm_dlgt;
  // channel, level, extended view
  struct s_set_filter_db_dlgt : tpl_s_delegate3<channel, short, bool> {
  } s_set_filter_db_dlgt;
  struct s_set_scale_db_dlgt : tpl_s_delegate2<channel, unsigned char> {
  } s_set_scale_db_dlgt;
  struct s_set_ping_filter_dlgt : tpl_s_delegate2<channel, s_sounder::e_snd_filter> {
  } s_set_ping_filter_dlgt;
  struct s_set_view_mode_main_dlgt : tpl_s_delegate2<channel, s_sounder::e_mode_view_main> {
  } s_set_view_mode_main_dlgt;
  struct s_set_view_mode_ext_dlgt : tpl_s_delegate2<channel, s_sounder::e_mode_view_ext> {
  } s_set_view_mode_ext_dlgt;
  // channel, upper transducer, range
  struct s_set_ranges_trawl_dlgt : tpl_s_delegate3<channel, bool, unsigned short> {
  } s_set_ranges_trawl_dlgt;
  // channel, upper transducer, shift in metres, range index
  struct s_set_shift_range_trawl_dlgt : tpl_s_delegate4<channel, bool, unsigned short, unsigned char> {
  } s_set_shift_range_trawl_dlgt;
  struct s_set_shift_range_trawl_ext_dlgt : tpl_s_delegate4<channel, bool, unsigned short, unsigned char> {
  } s_set_shift_range_trawl_ext_dlgt;
  struct s_set_trawl_mode_dlgt : tpl_s_delegate2<channel, s_sounder::e_trawl_mode> {
  } s_set_trawl_mode_dlgt;
  struct s_set_tvg_trawl_dlgt : tpl_s_delegate3<channel, bool, s_sounder::e_tvg_tr_state> {
  } s_set_tvg_trawl_dlgt;
  struct s_set_gain_trawl_dlgt : tpl_s_delegate3<channel, bool, s_sounder::e_gain_trawl_state> {
  } s_set_gain_trawl_dlgt;
  struct s_show_catch_sensor_dlgt : tpl_s_delegate2<channel, s_catch_sensor_struct&> {
  } s_show_catch_sensor_dlgt;
  struct s_set_cnt_gridlines_dlgt : tpl_s_delegate1<unsigned char> {
  } s_set_cnt_gridlines_dlgt;
  // 1, 2, 4, 8 or 16
  struct s_set_scrollspeed_dlgt : tpl_s_delegate1<unsigned char> {
  } s_set_scrollspeed_dlgt;
  // colour-scheme name
  struct s_set_palette_dlgt : tpl_s_delegate1<const char*> {
  } s_set_palette_dlgt;
  struct s_change_ext_view_dlgt : tpl_s_delegate1<bool> {
  } s_change_ext_view_dlgt;
  // channel, extended display mode (sounder) or layout (trawl)
  struct s_activate_ext_view_dlgt : tpl_s_delegate2<channel, unsigned char> {
  } s_activate_ext_view_dlgt;
  // the active echo view, or null
  struct s_activate_channel_dlgt : tpl_s_delegate1<i_echo_channel*> {
  } s_activate_channel_dlgt;
  // configuration, online, new
  struct s_snd_installed_dlgt : tpl_s_delegate3<const s_data::s_cfg_sounder_struct&, bool, unsigned char> {
  } s_snd_installed_dlgt;
  struct s_ping_enable_dlgt : tpl_s_delegate1<bool> {
  } s_ping_enable_dlgt;
  struct s_external_sync_enable_dlgt : tpl_s_delegate1<unsigned char> {
  } s_external_sync_enable_dlgt;
  struct s_ascope_enable_dlgt : tpl_s_delegate1<bool> {
  } s_ascope_enable_dlgt;
  struct s_sound_alarm_enable_dlgt : tpl_s_delegate1<bool> {
  } s_sound_alarm_enable_dlgt;
  struct s_magnifier_trigger_dlgt : tpl_s_delegate1<bool> {
  } s_magnifier_trigger_dlgt;
  struct s_em_enable_dlgt : tpl_s_delegate1<bool> {
  } s_em_enable_dlgt;
  struct s_frequency_enable_dlgt : tpl_s_delegate2<channel, bool> {
  } s_frequency_enable_dlgt;
  struct s_set_dlt_pingrate_dlgt : tpl_s_delegate1<int> {
  } s_set_dlt_pingrate_dlgt;
  struct s_set_range_pingrate_dlgt : tpl_s_delegate1<int> {
  } s_set_range_pingrate_dlgt;
  struct s_set_history_packets_dlgt : tpl_s_delegate2<channel, std::uint64_t> {
  } s_set_history_packets_dlgt;
  struct s_set_12db_dlgt : tpl_s_delegate2<channel, s_sounder::e_12db_state> {
  } s_set_12db_dlgt;
  // channel, gain 0..15, automatic
  struct s_set_gain_dlgt : tpl_s_delegate3<channel, unsigned char, bool> {
  } s_set_gain_dlgt;
  // sound velocity in m/s
  struct s_set_velocity_dlgt : tpl_s_delegate1<double> {
  } s_set_velocity_dlgt;
  struct s_set_depth_out_channel_dlgt : tpl_s_delegate2<channel, unsigned char> {
  } s_set_depth_out_channel_dlgt;
  struct s_enable_search_ground_dlgt : tpl_s_delegate2<channel, bool> {
  } s_enable_search_ground_dlgt;
  // channel, search type, level in dB (signed)
  struct s_set_type_search_ground_dlgt : tpl_s_delegate3<channel, s_sounder::e_type_search, signed char> {
  } s_set_type_search_ground_dlgt;
  struct s_enable_depth_alarm_snd_dlgt : tpl_s_delegate2<channel, int> {
  } s_enable_depth_alarm_snd_dlgt;
  // channel, upper, lower
  struct s_enable_depth_alarm_ts_dlgt : tpl_s_delegate3<channel, int, int> {
  } s_enable_depth_alarm_ts_dlgt;
  struct s_enable_danger_depth_alarm_snd_dlgt : tpl_s_delegate2<channel, int> {
  } s_enable_danger_depth_alarm_snd_dlgt;
  struct s_set_alarm_filename_dlgt : tpl_s_delegate3<channel, s_data::e_alarm_files_idx, const wchar_t*> {
  } s_set_alarm_filename_dlgt;
  struct s_play_sound_alarm_dlgt : tpl_s_delegate2<channel, s_data::e_alarm_files_idx> {
  } s_play_sound_alarm_dlgt;
  // channel, palette shift of its views (-30..30: colours weaker below 0,
  // stronger above), extended view
  struct s_set_palette_gain_dlgt : tpl_s_delegate3<channel, signed char, bool> {
  } s_set_palette_gain_dlgt;
};

} // namespace s_core::s_gui
