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

bool s_viewshell::player_list_active() const {
  return m_c.screen.options_column &&
         m_c.screen.options_column->is_button_checked(button_id(e_button::player));
}

// The picture is read from the next frame, drawn whole for it, after it is
// drawn and before it is presented (on_timer): a double-buffered window gives
// nothing back once a frame is shown, and reading the frame the application
// composes, rather than what the window happens to hold, stays right when
// frames come to redraw only what changed.
void s_viewshell::take_screenshot() {
  if (!m_c.theme)
    return;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const std::wstring folder = s_app::pictures_folder_of(m_c.root_folder, m_c.userdata_folder());
  s_app::make_folder(folder);
  const std::wstring name = s_app::screenshot_name_of(t.tm_mday, t.tm_mon + 1, t.tm_hour, t.tm_min, t.tm_sec);
  m_screenshot_file = s_platform::join_path(folder, name);
  if (m_c.screen.root)
    m_c.screen.root->invalidate();
}

void s_viewshell::save_asked_screenshot() {
  if (m_screenshot_file.empty() || !m_c.theme)
    return;
  m_c.theme->save_screenshot(m_screenshot_file.c_str(), m_c.target, 0, 0);
  m_screenshot_file.clear();
}

void s_viewshell::play_controls(bool enable) {
  if (enable)
    recording(false);
  m_c.screen.for_each_play_panel([&](i_gui_play_panel* p) {
    p->set_button_checked(button_id(e_button::play), false);
    for (e_button id : s_app::play_moves)
      p->enable_button(button_id(id), enable);
  });
}

void s_viewshell::leave_live_control() {
  m_c.sounder_bundle.s_ping_enable_dlgt.invoke(false);
  m_screen.set_button_on_main(e_button::ping, false);
  if (m_c.local_control_permitted())
    m_screen.enable_button_on_main(e_button::ping, false);
  play_controls(true);
}

void s_viewshell::live_mode(bool on) {
  if (!on) {
    leave_live_control();
  } else {
    if (m_c.local_control_permitted())
      m_screen.enable_button_on_main(e_button::ping, true);
    play_controls(false);
  }
  m_c.sounder_bundle.s_ping_enable_dlgt.invoke(false);
  m_screen.set_button_on_main(e_button::ping, false);
  m_screen.enable_button_on_main(e_button::ping, on);
  if (on != m_manager.get_local_control())
    m_manager.set_local_control(on);
}

void s_viewshell::recording(bool on) {
  if (on) {
    m_screen.hide_notice();
    if (m_c.recorder) {
      const std::wstring folder = s_app::records_folder_of(m_c.root_folder, m_c.userdata_folder());
      s_app::make_folder(folder);
      s_variant v;
      v.set_wstring(folder.c_str());
      m_c.recorder->set_param(L"start_record", &v);
    }
  } else if (m_c.recorder) {
    m_c.recorder->set_param(L"close", nullptr);
  }
  m_screen.set_button_on_main(e_button::recorder, on);
}

void s_viewshell::leave_recording_and_clock(bool on) {
  if (m_c.recorder) {
    m_c.recorder->set_param(L"close", nullptr);
    m_c.recorder->set_param(L"clear_config", nullptr);
    m_screen.set_button_on_main(e_button::recorder, false);
  }
  if (m_c.timedev)
    m_c.timedev->set_param(on ? L"stop" : L"begin_work", nullptr);
}

void s_viewshell::player_mode(bool on) {
  leave_recording_and_clock(on);
  m_c.sounder_bundle.s_activate_channel_dlgt.invoke(nullptr);
  if (on) {
    leave_live_control();
    m_manager.set_work_mode(s_echosounder_mgr::work_mode_player);
    // The file is read on the player's thread: play waits for it
    // ("player_ready"), and the views are made again as the sounders it
    // names are reported.
    m_c.screen.for_each_play_panel([](i_gui_play_panel* p) {
      for (e_button id : s_app::play_moves)
        p->enable_button(button_id(id), false);
    });
    player_set(L"initial_packets", nullptr);
    m_c.ctrl_bundle.s_player_enable_dlgt.invoke(true);
  } else {
    m_screen.hide_notice();
    live_mode(m_c.local_control_permitted());
    // Forgetting the file stops the playing: neither player knows a command
    // of its own for that, and each would log one it does not know.
    player_set(L"set_file_name", nullptr);
    m_manager.set_work_mode(s_echosounder_mgr::work_mode_live);
    m_c.ctrl_bundle.s_player_enable_dlgt.invoke(false);
  }
  apply_profile_settings(m_c.settings, false,
                         {&m_manager, m_c.window, &m_c.sounder_bundle, &m_c.ctrl_bundle});
  if (on)
    m_c.ctrl_bundle.s_view_tw_blocks_dlgt.invoke(
        s_trawl_blocks_struct{m_screen.trawl_present(), m_screen.trawl_present(), m_screen.trawl_present()});
  m_c.set_state([&](s_data::s_server_state_struct& s) {
    s.gate = 0;
    s.state = on ? 1 : 0;
  });
  m_c.publish_server_state();
}

void s_viewshell::slides_mode(bool on) {
  leave_recording_and_clock(on);
  if (on)
    leave_live_control();
  else
    live_mode(m_c.local_control_permitted());
  if (m_c.screen.screenshot)
    m_c.screen.screenshot->set_visible(on);
  if (m_c.screen.sounder)
    m_c.screen.sounder->set_visible(!on);
  if (i_gui_os_listfile_echo_panel* chooser = m_c.dialogs.screenshots()) {
    if (on)
      chooser->open_folder(s_app::pictures_folder_of(m_c.root_folder, m_c.userdata_folder()).c_str());
    else
      chooser->clear();
  }
  if (on)
    m_c.screen.for_each_play_panel(
        [](i_gui_play_panel* p) { p->enable_button(button_id(e_button::play), false); });
}

} // namespace s_core
