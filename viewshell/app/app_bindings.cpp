// Who listens to what: the packet subscriptions and the bindings of panels,
// dialogs, the manager and the application's parts to the two bundles, made while
// the screen is built and taken back by done in the reverse order.
#include "shared/i_theme_mgr.h"
#include "shared/packet_types.h"
#include "viewshell/app/s_viewshell.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

using namespace s_gui;

namespace {

// Passed as add_listener's third argument for the types heard on their code alone; the channelled
// types sc1 and tc1 pass any_channel instead.
constexpr uint32_t exact = 0xFFFFFFFFu;

// Every data panel of a strip that takes packets.
// The position panel is a window of its own, the others one-value panels:
// `f` takes either.
template <class F> void for_each_packet_panel(s_data_panels& d, F f) {
  // Position panel first, then the one-value panels in a fixed order. Null panels, absent from a
  // strip, are skipped, and the casts give the list one element type.
  if (d.coord)
    f(d.coord);
  for (i_gui_one_param_panel* p :
       {static_cast<i_gui_one_param_panel*>(d.speed), static_cast<i_gui_one_param_panel*>(d.temperature_echo),
        static_cast<i_gui_one_param_panel*>(d.depth_trawl),
        static_cast<i_gui_one_param_panel*>(d.temperature_trawl),
        static_cast<i_gui_one_param_panel*>(d.catch_trawl), static_cast<i_gui_one_param_panel*>(d.time),
        static_cast<i_gui_one_param_panel*>(d.heading)})
    if (p)
      f(p);
}

// Every panel of the screen that listens to the two bundles, but the sounder
// panel (bound after the application's own handlers): `f` takes each.
template <class F> void for_each_bundle_panel(s_main_screen& s, F f) {
  // Order: both control panels, the title, then per strip its position panel, the data panels,
  // catch and spacer. unbind walks the same order, not its reverse.
  for (i_gui_control_panel* p : {s.side_panels.control, s.top_panels.control})
    if (p)
      f(p);
  if (s.title)
    f(s.title);
  for (s_data_panels* d : {&s.side_panels, &s.top_panels}) {
    if (d->coord)
      f(d->coord);
    for (i_gui_data_panel* p :
         {static_cast<i_gui_data_panel*>(d->time), static_cast<i_gui_data_panel*>(d->speed),
          static_cast<i_gui_data_panel*>(d->heading), static_cast<i_gui_data_panel*>(d->temperature_echo),
          static_cast<i_gui_data_panel*>(d->depth_trawl),
          static_cast<i_gui_data_panel*>(d->temperature_trawl)})
      if (p)
        f(p);
    if (d->catch_trawl)
      f(d->catch_trawl);
    if (d->spacer)
      f(d->spacer);
  }
}

} // namespace

void s_viewshell::subscribe_packets() {
  // Without storage nothing subscribes and m_subscribed keeps its value. The flag is set only at
  // the end, so unsubscribe_packets undoes just a finished subscription.
  if (!m_c.storage)
    return;
  if (m_c.screen.sounder)
    m_c.screen.sounder->subscribe_packets(m_c.storage);
  for_each_packet_panel(m_c.screen.side_panels, [&](auto* p) { p->subscribe_packets(m_c.storage); });
  for_each_packet_panel(m_c.screen.top_panels, [&](auto* p) { p->subscribe_packets(m_c.storage); });
  // Liveness is restarted before the manager starts hearing cfs1 packets; unsubscribe_packets
  // stops it again before removing that listener.
  m_manager->restart_liveness();
  m_c.storage->add_listener(s_proto::packet_type::cfs1.code, m_manager.get(), exact);
  m_c.storage->add_listener(s_proto::packet_type::sss1.code, &m_events, exact);
  m_c.storage->add_listener(s_proto::packet_type::ssr1.code, &m_events, exact);
  m_c.storage->add_listener(s_proto::packet_type::mes1.code, &m_events, exact);
  // Channel 0's code with any_channel hears the type on every channel; removal names the same
  // channel-0 code.
  m_c.storage->add_listener(s_proto::packet_type::sc1(0).code, &m_events, s_proto::packet_type::any_channel);
  m_c.storage->add_listener(s_proto::packet_type::tc1(0).code, &m_events, s_proto::packet_type::any_channel);
  m_subscribed = true;
}

void s_viewshell::unsubscribe_packets() {
  if (!m_subscribed || !m_c.storage)
    return;
  // Cleared before the removals, so a repeated call returns at the guard.
  m_subscribed = false;
  // Roughly the reverse of subscribe_packets: the events listener first, then the sounder and
  // panels, then the manager last.
  m_c.storage->remove_listener(s_proto::packet_type::mes1.code, &m_events);
  m_c.storage->remove_listener(s_proto::packet_type::sss1.code, &m_events);
  m_c.storage->remove_listener(s_proto::packet_type::ssr1.code, &m_events);
  m_c.storage->remove_listener(s_proto::packet_type::sc1(0).code, &m_events);
  m_c.storage->remove_listener(s_proto::packet_type::tc1(0).code, &m_events);
  if (m_c.screen.sounder)
    m_c.screen.sounder->unsubscribe_packets(m_c.storage);
  for_each_packet_panel(m_c.screen.side_panels, [&](auto* p) { p->unsubscribe_packets(m_c.storage); });
  for_each_packet_panel(m_c.screen.top_panels, [&](auto* p) { p->unsubscribe_packets(m_c.storage); });
  m_manager->stop_liveness();
  m_c.storage->remove_listener(s_proto::packet_type::cfs1.code, m_manager.get());
}

// One list serves both directions: on connects each handler and false disconnects it, so the two
// never drift apart. s_snd_installed_dlgt is hooked twice, to modes and to events.
void s_viewshell::hook_handlers(bool on) {
  using v = s_viewshell;
  s_gui_ctrl_delegates& c = m_c.ctrl_bundle;
  s_gui_sounder_delegates& b = m_c.sounder_bundle;
  hook(c.s_chg_theme_dlgt, &m_settings, &s_shell_settings::on_chg_theme, on);
  hook(c.s_vactive_tab_num_dlgt, &m_settings, &s_shell_settings::on_vactive_tab_num, on);
  hook(c.s_ctrlpanel_pos_dlgt, &m_screen, &s_shell_screen::on_ctrlpanel_pos, on);
  hook(c.s_movemainwnd_dlgt, this, &v::on_movemainwnd, on);
  hook(c.s_exit_dlgt, this, &v::on_exit, on);
  hook(c.s_choosed_file_dlgt, this, &v::on_choosed_file, on);
  hook(c.s_player_enable_dlgt, &m_modes, &s_shell_modes::on_player_enable, on);
  hook(c.s_settings_dlgt, this, &v::on_settings, on);
  hook(c.s_listfiles_dlgt, this, &v::on_listfiles, on);
  hook(c.s_screenshots_dlgt, this, &v::on_screenshots, on);
  hook(c.s_profile_dlgt, this, &v::on_profile, on);
  hook(c.s_save_curr_profile_dlgt, &m_settings, &s_shell_settings::on_save_curr_profile, on);
  hook(c.s_set_player_speed_dlgt, &m_modes, &s_shell_modes::on_set_player_speed, on);
  hook(b.s_ascope_enable_dlgt, &m_settings, &s_shell_settings::on_ascope_enable, on);
  hook(b.s_sound_alarm_enable_dlgt, &m_settings, &s_shell_settings::on_sound_alarm_enable, on);
  hook(b.s_set_cnt_gridlines_dlgt, &m_settings, &s_shell_settings::on_set_cnt_gridlines, on);
  hook(b.s_set_scrollspeed_dlgt, &m_settings, &s_shell_settings::on_set_scrollspeed, on);
  hook(b.s_em_enable_dlgt, &m_settings, &s_shell_settings::on_em_enable, on);
  hook(b.s_snd_installed_dlgt, &m_modes, &s_shell_modes::on_snd_installed, on);
  hook(b.s_snd_installed_dlgt, &m_events, &s_shell_events::on_snd_installed, on);
  hook(c.s_recorder_set_type_record_dlgt, &m_settings, &s_shell_settings::on_recorder_set_type_record, on);
  hook(c.s_recorder_enable_type_sample_dlgt, &m_settings, &s_shell_settings::on_recorder_enable_type_sample,
       on);
  hook(c.s_view_nav_blocks_dlgt, &m_screen, &s_shell_screen::on_view_nav_blocks, on);
  hook(c.s_view_snd_blocks_dlgt, &m_screen, &s_shell_screen::on_view_snd_blocks, on);
  hook(c.s_view_tw_blocks_dlgt, &m_screen, &s_shell_screen::on_view_tw_blocks, on);
  hook(c.s_view_trn_blocks_dlgt, &m_screen, &s_shell_screen::on_view_trn_blocks, on);
  hook(c.s_set_default_settings_dlgt, &m_settings, &s_shell_settings::on_set_default_settings, on);
}

// Order: manager, palette, history line, theme, dialogs, bundle panels, the application's
// handlers, and the sounder panel last. unbind undoes it in reverse.
void s_viewshell::bind() {
  s_gui_sounder_delegates* b = &m_c.sounder_bundle;
  s_gui_ctrl_delegates* c = &m_c.ctrl_bundle;
  m_manager->connect_delegates(b);
  hook(b->s_set_palette_dlgt, &m_settings, &s_shell_settings::on_set_palette, true);
  // Checked again in unbind. enabled() must give the same answer then, or the history-line hook is
  // left connected or removed unmatched.
  if (m_frame_stats.enabled())
    hook(b->s_set_history_packets_dlgt, this, &s_viewshell::on_history_line, true);
  if (m_c.theme)
    hook(*m_c.theme->theme_delegate(), &m_settings, &s_shell_settings::on_theme_changed, true);
  m_c.dialogs.for_each_panel([&](i_gui_os_window_panel* p) { p->connect_delegates(b, c); });
  for_each_bundle_panel(m_c.screen, [&](auto* p) { p->connect_delegates(b, c); });
  // Handlers are hooked before the sounder panel connects, as for_each_bundle_panel's note
  // requires.
  hook_handlers(true);
  if (m_c.screen.sounder)
    m_c.screen.sounder->connect_delegates(b, c);
  m_bound = true;
}

void s_viewshell::unbind() {
  // Returns unless bind ran; the flag is cleared first, so a repeated call does nothing.
  if (!m_bound)
    return;
  m_bound = false;
  s_gui_sounder_delegates* b = &m_c.sounder_bundle;
  s_gui_ctrl_delegates* c = &m_c.ctrl_bundle;
  hook_handlers(false);
  if (m_c.screen.sounder)
    m_c.screen.sounder->disconnect_delegates(b, c);
  for_each_bundle_panel(m_c.screen, [&](auto* p) { p->disconnect_delegates(b, c); });
  m_c.dialogs.for_each_panel([&](i_gui_os_window_panel* p) { p->disconnect_delegates(b, c); });
  if (m_c.theme)
    hook(*m_c.theme->theme_delegate(), &m_settings, &s_shell_settings::on_theme_changed, false);
  if (m_frame_stats.enabled())
    hook(b->s_set_history_packets_dlgt, this, &s_viewshell::on_history_line, false);
  hook(b->s_set_palette_dlgt, &m_settings, &s_shell_settings::on_set_palette, false);
  // The manager is disconnected last, as it was connected first.
  m_manager->disconnect_delegates(b);
}

void s_viewshell::on_history_line(const s_gui::i_id_trn_channel*, std::uint64_t) {
  // Reached only while frame statistics are enabled, since only then is this hooked to the history
  // delegate.
  m_frame_stats.count_line();
}

} // namespace s_core
