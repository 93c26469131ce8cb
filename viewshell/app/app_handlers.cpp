// The application's own handlers of the two bundles' events.
#include <cstring>

#include "shared/i_theme_mgr.h"
#include "shared/s_variant.h"
#include "viewshell/app/s_viewshell.h"
#include "viewshell/core/current_profile.h"
#include "viewshell/core/default_blocks.h"
#include "viewshell/core/profile_apply.h"

namespace s_core {

using namespace s_gui;
using s_app::e_button;

void s_viewshell::on_movemainwnd(bool press) {
  if (m_c.window)
    m_c.window->begin_drag(press);
}

void s_viewshell::on_exit(bool) {
  if (m_c.window)
    m_c.window->close();
}

void s_viewshell::on_player_enable(bool) {
  i_gui_sounder_panel* panel = m_c.screen.sounder;
  if (!panel)
    return;
  panel->unsubscribe_packets(m_c.storage);
  panel->disconnect_delegates(&m_c.sounder_bundle, &m_c.ctrl_bundle);
  m_screen.create_freq_views();
  m_player_views = player_views();
  panel->subscribe_packets(m_c.storage);
  panel->connect_delegates(&m_c.sounder_bundle, &m_c.ctrl_bundle);
  // The new panels of live work learn which transceivers are not connected
  // (the others tell with their lines).
  if (!m_c.is_player_mode())
    for (size_t i = 0, n = m_manager.get_installed_count(); i < n; ++i) {
      const s_sounder_entry entry = m_manager.get_installed_sounder(i);
      if (!entry.online)
        m_c.sounder_bundle.s_snd_installed_dlgt.invoke(entry.config, false, 0);
    }
}

// A replayed sounder reported: its views are made after this event (the
// handler must not change the hub that calls it).
void s_viewshell::on_snd_installed(const s_data::s_cfg_sounder_struct&, bool, unsigned char) {
  if (m_c.is_player_mode())
    post([this] { update_player_views(); });
}

void s_viewshell::update_player_views() {
  if (m_c.is_player_mode() && player_views() != m_player_views)
    on_player_enable(true);
}

// The channels create_freq_views makes a view of, sounder by sounder.
std::vector<s_player_view> s_viewshell::player_views() const {
  std::vector<s_player_view> views;
  for (size_t i = 0, n = m_manager.get_installed_count(); i < n; ++i) {
    const s_data::s_cfg_sounder_struct c = m_manager.get_installed_sounder(i).config;
    views.push_back({c.source_id, c.hf_channel_kind != 0 ? c.hf_frequency : 0,
                     c.lf_channel_kind != 0 ? c.lf_frequency : 0, c.trawl_type});
  }
  return views;
}

void s_viewshell::player_set(const wchar_t* name, s_variant* value) {
  s_devices::i_device* player = m_manager.get_player_device();
  if (player)
    player->set_param(name, value);
  safe_release(player);
}

void s_viewshell::on_set_player_speed(int speed) {
  m_c.settings.record_play.player_speed = speed;
  s_variant v;
  v.set_int(speed);
  player_set(L"play_speed", &v);
}

void s_viewshell::on_settings(bool show) {
  m_screen.show_docked(s_shell_screen::e_docked::settings, show);
}
void s_viewshell::on_listfiles(bool show) {
  m_screen.show_docked(s_shell_screen::e_docked::listfiles, show);
}
void s_viewshell::on_screenshots(unsigned char show) {
  m_screen.show_docked(s_shell_screen::e_docked::screenshots, show != 0);
}
void s_viewshell::on_profile(unsigned char show) {
  m_screen.show_docked(s_shell_screen::e_docked::profiles, show != 0);
}

void s_viewshell::on_choosed_file(const wchar_t* path) {
  if (!path)
    return;
  s_gui::i_gui_os_window_panel* chooser = nullptr;
  for (s_gui::i_gui_os_window_panel* p :
       {static_cast<s_gui::i_gui_os_window_panel*>(m_c.dialogs.listfiles()),
        static_cast<s_gui::i_gui_os_window_panel*>(m_c.dialogs.screenshots()),
        static_cast<s_gui::i_gui_os_window_panel*>(m_c.dialogs.profiles())})
    if (p && p->is_visible()) {
      chooser = p;
      break;
    }
  if (!chooser)
    return;
  if (chooser == m_c.dialogs.listfiles()) {
    m_screen.hide_notice();
    m_chosen_file = path;
    s_devices::i_device* player = m_manager.get_player_device();
    if (player) {
      s_variant v;
      v.set_wstring(path);
      player->set_param(L"set_file_name", &v);
      const bool accepted = player->get_param(L"is_right_file_select", &v);
      safe_release(player);
      if (accepted)
        player_mode(true);
    }
  } else if (chooser == m_c.dialogs.screenshots()) {
    m_screenshot_index = 0;
    while (m_screenshot_index < m_screenshots.size() && m_screenshots[m_screenshot_index].second != path)
      ++m_screenshot_index;
    show_screenshot(m_screenshot_index);
  } else if (m_c.main) {
    i_profile* profile = m_c.main->get_profile();
    load_current_profile(profile, path, m_c.settings,
                         {&m_manager, m_c.window, &m_c.sounder_bundle, &m_c.ctrl_bundle});
    safe_release(profile);
  }
}

} // namespace s_core
