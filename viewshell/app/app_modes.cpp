// The operating modes: live control, the player, slides and recording, and
// the play panels they enable.
#include "shared/i_device.h"
#include "shared/i_theme_mgr.h"
#include "shared/s_variant.h"
#include "viewshell/app/s_shell_modes.h"
#include "viewshell/app/s_shell_screen.h"
#include "viewshell/core/app_folders.h"
#include "viewshell/core/profile_apply.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

using namespace s_gui;
using s_app::button_id;
using s_app::e_button;

void s_shell_modes::play_controls(bool enable) {
  if (enable)
    recording(false);
  m_c.screen.for_each_play_panel([&](i_gui_play_panel* p) {
    p->set_button_checked(button_id(e_button::play), false);
    for (e_button id : s_app::play_moves)
      p->enable_button(button_id(id), enable);
  });
}

void s_shell_modes::leave_live_control() {
  m_c.sounder_bundle.s_ping_enable_dlgt.invoke(false);
  m_screen.set_button_on_main(e_button::ping, false);
  if (m_c.local_control_permitted())
    m_screen.enable_button_on_main(e_button::ping, false);
  play_controls(true);
}

void s_shell_modes::live_mode(bool on) {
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
  // A station whose own transceivers decide its role lets them answer
  // before it has one, and while it is a client.
  const bool connect = on || m_c.serves_own_sounders;
  if (on != m_c.manager->get_local_control() || connect != m_c.manager->get_can_connect())
    m_c.manager->set_local_control(on, connect);
  // A ping pressed while the station waited for the role, or running when
  // it lost it, goes on once the role is its.
  if (on && m_ping_wanted && !m_away) {
    m_screen.set_button_on_main(e_button::ping, true);
    ping_button(true);
  }
}

void s_shell_modes::ping_awaits_role(bool awaits) {
  if (m_c.local_control_permitted() || m_away)
    return;
  m_screen.enable_button_on_main(e_button::ping, awaits);
  m_screen.set_button_on_main(e_button::ping, awaits && m_ping_wanted);
}

void s_shell_modes::recording(bool on) {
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

void s_shell_modes::leave_recording_and_clock(bool on) {
  m_away = on;
  if (on)
    m_ping_wanted = false;
  if (m_c.recorder) {
    m_c.recorder->set_param(L"close", nullptr);
    m_c.recorder->set_param(L"clear_config", nullptr);
    m_screen.set_button_on_main(e_button::recorder, false);
  }
  if (m_c.timedev)
    m_c.timedev->set_param(on ? L"stop" : L"begin_work", nullptr);
}

void s_shell_modes::player_mode(bool on) {
  leave_recording_and_clock(on);
  m_c.sounder_bundle.s_activate_channel_dlgt.invoke(nullptr);
  if (on) {
    leave_live_control();
    m_c.manager->set_work_mode(s_echosounder_mgr::work_mode_player);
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
    m_c.manager->set_work_mode(s_echosounder_mgr::work_mode_live);
    m_c.ctrl_bundle.s_player_enable_dlgt.invoke(false);
  }
  apply_profile_settings(m_c.settings, false,
                         {m_c.manager, m_c.window, &m_c.sounder_bundle, &m_c.ctrl_bundle});
  if (on)
    show_trawl_blocks();
  m_c.set_state([&](s_data::s_server_state_struct& s) {
    s.gate = 0;
    s.state = on ? 1 : 0;
  });
  m_c.publish_server_state();
}

bool s_shell_modes::allow_play() {
  s_variant pause;
  pause.set_uchar(0);
  if (!player_set(L"play_file", &pause))
    return false;
  const bool navigates = player_navigates();
  m_c.screen.for_each_play_panel([navigates](i_gui_play_panel* p) {
    for (e_button id : s_app::play_moves)
      p->enable_button(button_id(id), navigates || id == e_button::play);
  });
  return true;
}

void s_shell_modes::slides_mode(bool on) {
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
