// Buttons and the operating modes they switch: live control, the player,
// slides and recording, the play panels and the control pages.
#include <ctime>

#include "platform/paths.h"
#include "shared/i_theme_mgr.h"
#include "shared/s_variant.h"
#include "viewshell/app/s_viewshell.h"
#include "viewshell/core/app_folders.h"
#include "viewshell/core/profile_apply.h"

namespace s_core {

using namespace s_gui;
using s_app::button_id;
using s_app::e_button;

void s_viewshell::mirror_button(e_button id, bool checked) {
  m_screen.for_each_buttons_panel(
      [&](i_gui_buttons_panel* p) { p->set_button_checked(button_id(id), checked); });
}

void s_viewshell::enable_button_on_main(e_button id, bool enable) {
  for (i_gui_buttons_panel* p : {m_screen.main_column, m_screen.main_page})
    if (p)
      p->enable_button(button_id(id), enable);
}

void s_viewshell::enable_button_on_options(e_button id, bool enable) {
  for (i_gui_buttons_panel* p : {m_screen.options_page, m_screen.options_column})
    if (p)
      p->enable_button(button_id(id), enable);
}

bool s_viewshell::player_list_active() const {
  return m_screen.options_column && m_screen.options_column->is_button_checked(button_id(e_button::player));
}

// The picture is read from the next frame, drawn whole for it, after it is
// drawn and before it is presented (on_timer): a double-buffered window gives
// nothing back once a frame is shown, and reading the frame the application
// composes, rather than what the window happens to hold, stays right when
// frames come to redraw only what changed.
void s_viewshell::take_screenshot() {
  if (!m_theme)
    return;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const std::wstring folder = s_app::pictures_folder_of(m_root_folder, userdata_folder());
  s_app::make_folder(folder);
  const std::wstring name = s_app::screenshot_name_of(t.tm_mday, t.tm_mon + 1, t.tm_hour, t.tm_min, t.tm_sec);
  m_screenshot_file = s_platform::join_path(folder, name);
  if (m_screen.root)
    m_screen.root->invalidate();
}

void s_viewshell::save_asked_screenshot() {
  if (m_screenshot_file.empty() || !m_theme)
    return;
  m_theme->save_screenshot(m_screenshot_file.c_str(), m_target, 0, 0);
  m_screenshot_file.clear();
}

void s_viewshell::control_page(bool (i_gui_control_panel::*show_page)()) {
  if (i_gui_control_panel* p = m_screen.side_panels.control)
    control_toggle(true, (p->*show_page)());
  if (i_gui_control_panel* p = m_screen.top_panels.control)
    control_toggle(false, (p->*show_page)());
  on_paint();
}

void s_viewshell::control_toggle(bool side_strip, bool page_changed) {
  s_data_panels& d = side_strip ? m_screen.side_panels : m_screen.top_panels;
  i_gui_nav_panel* strip = side_strip ? m_screen.side : m_screen.top;
  i_gui_control_panel* panel = d.control;
  if (!panel || !strip)
    return;
  auto extra = [&](int side, int top) {
    if (side_strip)
      strip->set_extra_height(side);
    else
      strip->set_extra_width(top);
  };
  if (panel->is_visible()) {
    if (page_changed)
      return;
    panel->set_visible(false);
    i_gui_buttons_panel* options = side_strip ? m_screen.options_page : m_screen.options_column;
    if (options && options->is_button_checked(button_id(e_button::player)) && d.play)
      d.play->set_visible(true);
    else
      extra(190, 0);
  } else {
    panel->set_visible(true);
    if (d.play && d.play->is_visible())
      d.play->set_visible(false);
    extra(270, 310);
  }
}

void s_viewshell::show_play_panels(bool show) {
  for (bool side_strip : {true, false}) {
    s_data_panels& d = side_strip ? m_screen.side_panels : m_screen.top_panels;
    i_gui_nav_panel* strip = side_strip ? m_screen.side : m_screen.top;
    if (!strip || !d.play)
      continue;
    const bool control_visible = d.control && d.control->is_visible();
    if (show) {
      if (control_visible)
        control_toggle(side_strip, false);
      d.play->set_visible(true);
      if (side_strip)
        strip->set_extra_height(270);
      else
        strip->set_extra_width(310);
    } else if (!control_visible) {
      d.play->set_visible(false);
      if (side_strip)
        strip->set_extra_height(190);
      else
        strip->set_extra_width(0);
    }
  }
}

void s_viewshell::play_controls(bool enable) {
  if (enable)
    recording(false);
  m_screen.for_each_play_panel([&](i_gui_play_panel* p) {
    p->set_button_checked(button_id(e_button::play), false);
    for (e_button id : s_app::play_moves)
      p->enable_button(button_id(id), enable);
  });
}

void s_viewshell::leave_live_control() {
  m_sounder_bundle.s_ping_enable_dlgt.invoke(false);
  set_button_on_main(e_button::ping, false);
  if (local_control_permitted())
    enable_button_on_main(e_button::ping, false);
  play_controls(true);
}

void s_viewshell::live_mode(bool on) {
  if (!on) {
    leave_live_control();
  } else {
    if (local_control_permitted())
      enable_button_on_main(e_button::ping, true);
    play_controls(false);
  }
  m_sounder_bundle.s_ping_enable_dlgt.invoke(false);
  set_button_on_main(e_button::ping, false);
  enable_button_on_main(e_button::ping, on);
  if (on != m_manager.get_local_control())
    m_manager.set_local_control(on);
}

void s_viewshell::recording(bool on) {
  if (on) {
    hide_notice();
    if (m_recorder) {
      const std::wstring folder = s_app::records_folder_of(m_root_folder, userdata_folder());
      s_app::make_folder(folder);
      s_variant v;
      v.set_wstring(folder.c_str());
      m_recorder->set_param(L"start_record", &v);
    }
  } else if (m_recorder) {
    m_recorder->set_param(L"close", nullptr);
  }
  set_button_on_main(e_button::recorder, on);
}

void s_viewshell::leave_recording_and_clock(bool on) {
  if (m_recorder) {
    m_recorder->set_param(L"close", nullptr);
    m_recorder->set_param(L"clear_config", nullptr);
    set_button_on_main(e_button::recorder, false);
  }
  if (m_timedev)
    m_timedev->set_param(on ? L"stop" : L"begin_work", nullptr);
}

void s_viewshell::player_mode(bool on) {
  leave_recording_and_clock(on);
  m_sounder_bundle.s_activate_channel_dlgt.invoke(nullptr);
  if (on) {
    leave_live_control();
    m_manager.set_work_mode(s_echosounder_mgr::work_mode_player);
    // The file is read on the player's thread: play waits for it
    // ("player_ready"), and the views are made again as the sounders it
    // names are reported.
    m_screen.for_each_play_panel([](i_gui_play_panel* p) {
      for (e_button id : s_app::play_moves)
        p->enable_button(button_id(id), false);
    });
    player_set(L"initial_packets", nullptr);
    m_ctrl_bundle.s_player_enable_dlgt.invoke(true);
  } else {
    hide_notice();
    live_mode(local_control_permitted());
    // Forgetting the file stops the playing: neither player knows a command
    // of its own for that, and each would log one it does not know.
    player_set(L"set_file_name", nullptr);
    m_manager.set_work_mode(s_echosounder_mgr::work_mode_live);
    m_ctrl_bundle.s_player_enable_dlgt.invoke(false);
  }
  apply_profile_settings(m_settings, false, {&m_manager, m_window, &m_sounder_bundle, &m_ctrl_bundle});
  if (on)
    m_ctrl_bundle.s_view_tw_blocks_dlgt.invoke(
        s_trawl_blocks_struct{m_trawl_present, m_trawl_present, m_trawl_present});
  set_state([&](s_data::s_server_state_struct& s) {
    s.gate = 0;
    s.state = on ? 1 : 0;
  });
  publish_server_state();
}

void s_viewshell::slides_mode(bool on) {
  leave_recording_and_clock(on);
  if (on)
    leave_live_control();
  else
    live_mode(local_control_permitted());
  if (m_screen.screenshot)
    m_screen.screenshot->set_visible(on);
  if (m_screen.sounder)
    m_screen.sounder->set_visible(!on);
  if (i_gui_os_listfile_echo_panel* chooser = m_dialogs.screenshots()) {
    if (on)
      chooser->open_folder(s_app::pictures_folder_of(m_root_folder, userdata_folder()).c_str());
    else
      chooser->clear();
  }
  if (on)
    m_screen.for_each_play_panel(
        [](i_gui_play_panel* p) { p->enable_button(button_id(e_button::play), false); });
}

} // namespace s_core
