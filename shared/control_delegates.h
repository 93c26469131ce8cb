#pragma once
#include "shared/delegates.h"
#include "shared/sounder_states.h"
#include "shared/view_blocks.h"

namespace s_core::s_data {
struct s_message_struct; // a status message ("MES1")
}

namespace s_core::s_gui {

// Events about the application as a whole, owned by value by the application
// object next to the sounder bundle and handed out with it (as the second
// pointer) in connect_delegates. Same naming as s_gui_sounder_delegates: each
// member hides the event type of its name. The order is part of the contract.
struct s_gui_ctrl_delegates {
  struct s_vactive_tab_num_dlgt : tpl_s_delegate2<unsigned char, bool> {
  } s_vactive_tab_num_dlgt;
  // variant (0 day, 1 dusk, 2 night, 3 night inverse), flag
  struct s_chg_theme_dlgt : tpl_s_delegate2<unsigned char, bool> {
  } s_chg_theme_dlgt;
  struct s_settings_dlgt : tpl_s_delegate1<bool> {
  } s_settings_dlgt;
  struct s_listfiles_dlgt : tpl_s_delegate1<bool> {
  } s_listfiles_dlgt;
  struct s_screenshots_dlgt : tpl_s_delegate1<unsigned char> {
  } s_screenshots_dlgt;
  struct s_profile_dlgt : tpl_s_delegate1<unsigned char> {
  } s_profile_dlgt;
  // name, password
  struct s_save_curr_profile_dlgt : tpl_s_delegate2<const wchar_t*, const wchar_t*> {
  } s_save_curr_profile_dlgt;
  // extension panel, side (0 left, 1 right)
  struct s_ctrlpanel_pos_dlgt : tpl_s_delegate2<bool, unsigned char> {
  } s_ctrlpanel_pos_dlgt;
  // true on press, false on release
  struct s_movemainwnd_dlgt : tpl_s_delegate1<bool> {
  } s_movemainwnd_dlgt;
  struct s_exit_dlgt : tpl_s_delegate1<bool> {
  } s_exit_dlgt;
  struct s_player_enable_dlgt : tpl_s_delegate1<bool> {
  } s_player_enable_dlgt;
  // 20..500
  struct s_set_player_speed_dlgt : tpl_s_delegate1<int> {
  } s_set_player_speed_dlgt;
  struct s_choosed_file_dlgt : tpl_s_delegate1<const wchar_t*> {
  } s_choosed_file_dlgt;
  // Kept for the bundle's layout; nothing fires or handles them.
  struct s_begin_play_file_dlgt : tpl_s_delegate1<bool> {
  } s_begin_play_file_dlgt;
  struct s_pause_play_file_dlgt : tpl_s_delegate1<bool> {
  } s_pause_play_file_dlgt;
  struct s_stop_play_file_dlgt : tpl_s_delegate1<bool> {
  } s_stop_play_file_dlgt;
  struct s_side_play_file_dlgt : tpl_s_delegate1<bool> {
  } s_side_play_file_dlgt;
  struct s_repite_play_file_dlgt : tpl_s_delegate1<bool> {
  } s_repite_play_file_dlgt;
  // mode, file size 5..100
  struct s_recorder_set_type_record_dlgt : tpl_s_delegate2<e_type_record, unsigned char> {
  } s_recorder_set_type_record_dlgt;
  // packet type name (such as "NAV_T"), on
  struct s_recorder_enable_type_sample_dlgt : tpl_s_delegate2<const wchar_t*, unsigned char> {
  } s_recorder_enable_type_sample_dlgt;
  struct s_view_nav_blocks_dlgt : tpl_s_delegate1<const s_nav_blocks_struct&> {
  } s_view_nav_blocks_dlgt;
  struct s_view_snd_blocks_dlgt : tpl_s_delegate1<const s_snd_blocks_struct&> {
  } s_view_snd_blocks_dlgt;
  struct s_view_tw_blocks_dlgt : tpl_s_delegate1<const s_trawl_blocks_struct&> {
  } s_view_tw_blocks_dlgt;
  struct s_view_trn_blocks_dlgt : tpl_s_delegate1<const s_trn_blocks_struct&> {
  } s_view_trn_blocks_dlgt;
  struct s_set_default_settings_dlgt : tpl_s_delegate1<unsigned char> {
  } s_set_default_settings_dlgt;
  struct s_message_dlgt : tpl_s_delegate1<const s_data::s_message_struct&> {
  } s_message_dlgt;
  // packet group name (such as "NAV_T"), whether the recorder has that
  // group to record: told after each s_recorder_enable_type_sample_dlgt
  struct s_recorder_sample_available_dlgt : tpl_s_delegate2<const wchar_t*, bool> {
  } s_recorder_sample_available_dlgt;
};

// The recorder's group of navigation data, which the operator records or
// not.
inline constexpr wchar_t nav_sample_group[] = L"NAV_T";

} // namespace s_core::s_gui
