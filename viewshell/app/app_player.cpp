// The player: a record file chosen, the views of the sounders it names, its
// speed and its commands.
#include "shared/i_device.h"
#include "shared/s_variant.h"
#include "viewshell/app/s_shell_modes.h"
#include "viewshell/app/s_shell_screen.h"
#include "viewshell/core/profile_apply.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

using namespace s_gui;

void s_shell_modes::choose_record(const wchar_t* path) {
  m_screen.hide_notice();
  m_chosen_file = path;
  s_devices::i_device* player = m_c.manager->get_player_device();
  if (player) {
    s_variant v;
    v.set_wstring(path);
    player->set_param(L"set_file_name", &v);
    const bool accepted = player->get_param(L"is_right_file_select", &v);
    safe_release(player);
    if (accepted)
      player_mode(true);
  }
}

void s_shell_modes::on_player_enable(bool) {
  i_gui_sounder_panel* panel = m_c.screen.sounder;
  if (!panel)
    return;
  panel->unsubscribe_packets(m_c.storage);
  panel->disconnect_delegates(&m_c.sounder_bundle, &m_c.ctrl_bundle);
  // The sounders as they were read for the views: a report the player's
  // thread adds after that differs from them, and its event makes the views
  // again.
  m_player_views = views_of(m_screen.create_freq_views());
  panel->subscribe_packets(m_c.storage);
  panel->connect_delegates(&m_c.sounder_bundle, &m_c.ctrl_bundle);
  // The new panels learn which transceivers are not connected, or lost
  // where the recording stands (the others tell with their lines).
  const uint8_t replayed = m_c.is_player_mode() ? 1 : 0;
  for (size_t i = 0, n = m_c.manager->get_installed_count(); i < n; ++i) {
    const s_sounder_entry entry = m_c.manager->get_installed_sounder(i);
    if (!entry.online)
      m_c.sounder_bundle.s_snd_installed_dlgt.invoke(entry.config, false, replayed);
  }
}

// A replayed sounder reported: its views are made after this event (the
// handler must not change the hub that calls it).
void s_shell_modes::on_snd_installed(const s_data::s_cfg_sounder_struct&, bool, unsigned char) {
  if (m_c.is_player_mode())
    m_c.post([this] { update_player_views(); });
}

// Views made again take the profile's look as those of live work have it;
// the active tab and the window stay as the operator left them.
void s_shell_modes::update_player_views() {
  if (!m_c.is_player_mode() || player_views() == m_player_views)
    return;
  remake_player_views();
}

// The views start clear: the lines after a jump do not join the picture
// before it, and no readout keeps a value from another time. They are made
// before the player is asked, so what it publishes at the new position
// lands in them.
void s_shell_modes::player_jump(const wchar_t* name, s_variant* value) {
  if (m_c.is_player_mode())
    remake_player_views();
  player_set(name, value);
}

void s_shell_modes::remake_player_views() {
  on_player_enable(true);
  apply_view_settings(m_c.settings, {m_c.manager, nullptr, &m_c.sounder_bundle, nullptr});
  show_trawl_blocks();
}

void s_shell_modes::show_trawl_blocks() {
  const bool trawl = m_screen.trawl_present();
  m_c.ctrl_bundle.s_view_tw_blocks_dlgt.invoke(s_trawl_blocks_struct{trawl, trawl, trawl});
}

// The channels create_freq_views makes a view of, sounder by sounder.
std::vector<s_player_view>
s_shell_modes::views_of(const std::vector<s_data::s_cfg_sounder_struct>& sounders) {
  std::vector<s_player_view> views;
  for (const s_data::s_cfg_sounder_struct& c : sounders)
    views.push_back({c.source_id, c.hf_channel_kind != 0 ? c.hf_frequency : 0,
                     c.lf_channel_kind != 0 ? c.lf_frequency : 0, c.trawl_type});
  return views;
}

std::vector<s_player_view> s_shell_modes::player_views() const {
  std::vector<s_data::s_cfg_sounder_struct> sounders;
  for (size_t i = 0, n = m_c.manager->get_installed_count(); i < n; ++i)
    sounders.push_back(m_c.manager->get_installed_sounder(i).config);
  return views_of(sounders);
}

bool s_shell_modes::player_set(const wchar_t* name, s_variant* value) {
  s_devices::i_device* player = m_c.manager->get_player_device();
  const bool taken = player && player->set_param(name, value);
  safe_release(player);
  return taken;
}

// A player that says nothing of it (or none) is taken as one that plays
// from the first record only.
bool s_shell_modes::player_navigates() {
  s_devices::i_device* player = m_c.manager->get_player_device();
  s_variant v;
  const bool navigates =
      player && player->get_param(L"is_navigable", &v) && v.kind == var_uchar && v.value.uc;
  safe_release(player);
  return navigates;
}

void s_shell_modes::on_set_player_speed(int speed) {
  m_c.settings.record_play.player_speed = speed;
  s_variant v;
  v.set_int(speed);
  player_set(L"play_speed", &v);
}

} // namespace s_core
