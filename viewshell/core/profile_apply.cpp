/*
 * Pushes a profile record out to the sounder manager, the window and the two delegate bundles;
 * each target is optional and skipped when null. Both apply functions first take a local copy,
 * through the manager's copy_settings when there is a manager, and afterwards read only that copy.
 * apply_profile_settings sets everything, while apply_view_settings sets only the channels and the
 * view's display values. hide_data_blocks clears the two data-block groups.
 */
#include "viewshell/core/profile_apply.h"

#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

void apply_profile_settings(const s_profile_settings& source, bool with_panel_position,
                            const s_profile_targets& to) {
  const s_profile_settings record = to.manager ? to.manager->copy_settings(source) : source;
  // Apart from the view part, only record_play is read directly. A record_nav of 2 sends 1 to the
  // recorder, 1 sends 0, and 0 leaves the recorder alone.
  const s_view_profile& v = record.view;

  // The recorder's group of navigation data, where the profile kept the
  // choice; otherwise the recorder goes on as it is.
  if (to.ctrl && record.record_play.record_nav != 0)
    to.ctrl->s_recorder_enable_type_sample_dlgt.invoke(s_gui::nav_sample_group,
                                                       record.record_play.record_nav == 2 ? 1 : 0);
  // The manager takes the sounders' part before the window and the bundles are touched.
  if (to.manager)
    to.manager->apply_profile(record);
  if (to.window)
    to.window->set_rect(&v.window_rect);
  if (s_gui::s_gui_sounder_delegates* b = to.sounder) {
    b->s_set_scrollspeed_dlgt.invoke(v.scroll_speed);
    b->s_set_cnt_gridlines_dlgt.invoke(v.grid_lines);
    b->s_ascope_enable_dlgt.invoke(v.ascope_on);
    b->s_sound_alarm_enable_dlgt.invoke(v.sound_alarms_on);
    // The em display is switched off on every apply, whatever the record holds.
    b->s_em_enable_dlgt.invoke(false);
  }
  s_gui::s_gui_ctrl_delegates* c = to.ctrl;
  if (c && with_panel_position)
    c->s_ctrlpanel_pos_dlgt.invoke(v.extension_panel, v.ctrl_panel_side);
  if (c)
    c->s_chg_theme_dlgt.invoke(v.theme_variant, true);
  if (to.sounder)
    to.sounder->s_set_palette_dlgt.invoke(v.palette.c_str());
  // Without a control bundle, the tabs, data blocks, player speed and recording type are all
  // skipped.
  if (!c)
    return;
  c->s_vactive_tab_num_dlgt.invoke(v.active_tab, true);
  c->s_view_nav_blocks_dlgt.invoke(v.nav_blocks);
  c->s_view_snd_blocks_dlgt.invoke(v.snd_blocks);
  c->s_view_tw_blocks_dlgt.invoke(v.trawl_blocks);
  c->s_view_trn_blocks_dlgt.invoke(v.trn_blocks);
  c->s_set_player_speed_dlgt.invoke(record.record_play.player_speed);
  // The file size travels in a byte; a profile holds 5..100.
  c->s_recorder_set_type_record_dlgt.invoke(record.record_play.record_type,
                                            uint8_t(record.record_play.record_file_size));
}

void apply_view_settings(const s_profile_settings& source, const s_profile_targets& to) {
  const s_profile_settings record = to.manager ? to.manager->copy_settings(source) : source;
  const s_view_profile& v = record.view;
  if (to.manager)
    to.manager->apply_channel_profile(record);
  if (s_gui::s_gui_sounder_delegates* b = to.sounder) {
    b->s_set_scrollspeed_dlgt.invoke(v.scroll_speed);
    b->s_set_cnt_gridlines_dlgt.invoke(v.grid_lines);
    b->s_ascope_enable_dlgt.invoke(v.ascope_on);
    b->s_set_palette_dlgt.invoke(v.palette.c_str());
  }
}

// Both groups get default-constructed structs; the trawl and transceiver blocks are not touched.
void hide_data_blocks(s_gui::s_gui_ctrl_delegates& ctrl) {
  ctrl.s_view_nav_blocks_dlgt.invoke(s_nav_blocks_struct{});
  ctrl.s_view_snd_blocks_dlgt.invoke(s_snd_blocks_struct{});
}

} // namespace s_core
