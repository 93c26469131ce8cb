// The devices the application holds, their events, the packets it answers
// and the station's part in the sharing.
#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "shared/fourcc.h"
#include "shared/i_lang_controller.h"
#include "shared/i_main.h"
#include "shared/i_packet.h"
#include "shared/i_theme_mgr.h"
#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"
#include "shared/s_logger.h"
#include "shared/s_variant.h"
#include "shared/shared_values.h"
#include "viewshell/app/app_buttons.h"
#include "viewshell/app/i_shell_modes.h"
#include "viewshell/app/i_shell_notice.h"
#include "viewshell/app/s_shell_events.h"
#include "viewshell/core/i_sounder_liveness.h"
#include "viewshell/core/notice_texts.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

using namespace s_gui;
using s_app::button_id;
using s_app::e_button;

void s_shell_events::on_device(const wchar_t* type_id, const wchar_t*, s_devices::i_device* device, int) {
  if (!type_id || !device)
    return;
  const std::wstring type = type_id;
  auto hold = [&](s_devices::i_device*& slot) {
    safe_release(slot);
    device->add_ref();
    slot = device;
  };
  if (type == L"RECORDER") {
    hold(m_c.recorder);
    device->set_callback(this);
  } else if (type == L"PLAYER") {
    // The manager holds the player.
    device->set_callback(this);
  } else if (type == L"KOSVAL") {
    hold(m_c.kosval);
    device->set_callback(this);
  } else if (type == L"RIDIVI") {
    hold(m_c.ridivi);
    device->set_callback(this);
    if (m_c.embedded)
      device->set_param(L"only_client_role", nullptr);
    s_variant may_serve;
    m_c.sharing_may_serve =
        device->get_param(L"may_serve", &may_serve) && may_serve.kind == var_bool && may_serve.value.b;
    // A device starts without own transceivers: told once they answer.
    m_own_sounders_told = false;
    tell_own_sounders();
    device->set_param(L"begin_work", nullptr);
  } else if (type == L"TIMEDEV") {
    hold(m_c.timedev);
    device->set_param(L"begin_work", nullptr);
  }
}

void s_shell_events::on_device_event(const wchar_t*, const wchar_t* event, s_variant* value) {
  if (!event)
    return;
  // Devices call on their own threads: what the event changes is done on the
  // UI thread, with the event's data copied.
  s_device_value copy;
  copy.has_byte = value && value->kind == var_uchar;
  copy.byte = copy.has_byte ? value->value.uc : 0;
  copy.has_uint = value && value->kind == var_uint;
  copy.uint = copy.has_uint ? value->value.u : 0;
  copy.has_text = value && value->kind == var_wstring && value->value.ws;
  if (copy.has_text)
    copy.text = value->value.ws;
  m_c.post([this, name = std::wstring(event), copy = std::move(copy)] { handle_device_event(name, copy); });
}

void s_shell_events::handle_device_event(const std::wstring& event, const s_device_value& value) {
  const bool has_byte = value.has_byte;
  const uint8_t byte = value.byte;
  if (event == L"player_paused") {
    // Play ended at the file's end: nothing it showed is current any more,
    // the transceivers' trawl values no more than the ship's data.
    if (m_c.is_player_mode())
      lose_shared_data();
    m_c.screen.for_each_play_panel(
        [](i_gui_play_panel* p) { p->set_button_checked(button_id(e_button::play), false); });
  } else if (event == L"player_loading" || event == L"player_ready" || event == L"player_refused" ||
             event == L"player_damaged") {
    told_by_player(event, value);
  } else if (event == L"stop_recorder_limit") {
    m_modes.recording(false);
  } else if (event == L"stop_recorder_disk_full" || event == L"stop_recorder_failed" ||
             event == L"mark_not_kept") {
    told_by_recorder(event, value);
  } else if (event == L"get_pallete") {
    if (m_c.kosval && m_c.theme) {
      s_variant v;
      v.set_uchar(m_c.theme->variant());
      m_c.kosval->set_param(L"send_pallete", &v);
    }
  } else if (event == L"set_pallete") {
    if (has_byte && byte <= 3)
      m_c.ctrl_bundle.s_chg_theme_dlgt.invoke(byte, true);
  } else if (event == L"ridivi_client_started" || event == L"ridivi_server_stopped" ||
             event == L"ridivi_server_started") {
    m_c.sharing_server = event == L"ridivi_server_started";
    if (m_c.sharing_server)
      m_awaited_server.clear();
    m_c.set_state([&](s_data::s_server_state_struct& s) { s.last_byte = m_c.sharing_server ? 0 : 1; });
    m_c.publish_server_state();
    m_modes.live_mode(m_c.local_control_permitted());
    show_sharing_state();
  } else if (event == L"ridivi_client_connected") {
    m_sharing_connected = true;
    m_sharing_server = value.has_text ? value.text : std::wstring();
    if (!m_sharing_server.empty()) {
      if (!m_last_served_by.empty() && m_last_served_by != m_sharing_server) {
        s_resources::i_language* language = m_c.main ? m_c.main->get_language() : nullptr;
        m_notice.show_notice(
            s_app::sharing_server_changed_text(language, m_sharing_server, m_last_served_by));
        safe_release(language);
      }
      m_last_served_by = m_sharing_server;
    }
    m_sharing_no_lines = false;
    m_shared_lost = false;
    m_awaited_server.clear();
    std::vector<std::wstring> shown;
    for (size_t i = 0, n = m_c.manager ? m_c.manager->get_installed_count() : 0; i < n; ++i)
      shown.push_back(m_c.manager->get_installed_sounder(i).config.source_id);
    m_unshown.served(std::move(shown));
    show_sharing_state();
  } else if (event == L"ridivi_client_no_lines") {
    // The server's lines have stopped (or never came): what came through it
    // is no longer current, as for a local transceiver whose lines stop.
    if (m_sharing_connected && !m_shared_lost) {
      m_liveness.lose_all(L"the sharing server's echo lines have stopped");
      lose_shared_data();
      m_shared_lost = true;
    }
    m_sharing_no_lines = m_sharing_connected;
    tell_own_sounders();
    show_sharing_state();
  } else if (event == L"ridivi_client_lines") {
    m_sharing_no_lines = false;
    m_shared_lost = false;
    show_sharing_state();
  } else if (event == L"ridivi_other_server") {
    s_resources::i_language* language = m_c.main ? m_c.main->get_language() : nullptr;
    if (value.has_text && m_c.sharing_server)
      m_notice.show_notice(s_app::sharing_other_server_text(language, value.text, m_own_sounders_told));
    safe_release(language);
  } else if (event == L"ridivi_awaited_server") {
    // One told while the station is served or serves is of no wait.
    m_awaited_server = value.has_text && waiting_for_server() ? value.text : std::wstring();
    show_sharing_state();
  } else if (event == L"ridivi_client_stopped") {
    // Its server's lines and ship data are gone with it: the panels say so
    // at once rather than showing the last picture and values as current;
    // lines and packets bring them back.
    if (m_sharing_connected && !m_shared_lost) {
      m_liveness.lose_all(L"the connection to the sharing server is lost");
      lose_shared_data();
    }
    m_sharing_connected = false;
    m_sharing_no_lines = false;
    m_shared_lost = false;
    m_sharing_server.clear();
    m_unshown.unserved();
    tell_own_sounders();
    show_sharing_state();
  }
}

// A loss told to the panels as a device's own condition report is.
void s_shell_events::tell_loss(uint32_t code, const std::wstring& device) {
  s_data::s_message_struct loss; // dated now
  loss.code = code;
  loss.kind = 4;
  loss.flags = s_data::s_message_struct::condition_report;
  loss.text = device;
  m_c.ctrl_bundle.s_message_dlgt.invoke(loss);
}

// The losses of the ship's shared data (time, date, position, speed,
// heading, water temperature...), told to the panels as the station's NMEA
// input tells them, so that each clears what came through the server or a
// player.
void s_shell_events::lose_ship_data() {
  std::vector<uint32_t> codes;
  for (const s_data::s_shared_value& value : s_data::shared_values)
    if (value.loss == s_data::e_shared_loss::ship_data)
      codes.push_back(value.code);
  // In the order of their codes, whatever the order of the table.
  std::sort(codes.begin(), codes.end());
  for (uint32_t code : codes)
    tell_loss(code, {});
}

// The ship's data and each transceiver the server shared or the player
// played (its trawl and catch values), as its own connection's loss would
// be told: each panel clears what came through the server or the player.
void s_shell_events::lose_shared_data() {
  lose_ship_data();
  static constexpr uint32_t connection_lost = 0;
  for (size_t i = 0, n = m_c.manager ? m_c.manager->get_installed_count() : 0; i < n; ++i)
    tell_loss(connection_lost, m_c.manager->get_installed_sounder(i).config.source_id);
}

void s_shell_events::on_snd_installed(const s_data::s_cfg_sounder_struct&, bool, unsigned char) {
  tell_own_sounders();
}

// Own transceivers are those the station drives (a device of its own) that
// said who they are on its own links since their last outage; those a file
// replays have no device. A server's reports name transceivers a client may
// have configured too: they prove nothing of the client's own, so the
// store's state of a transceiver is not asked.
void s_shell_events::tell_own_sounders() {
  if (!m_c.ridivi || !m_c.manager)
    return;
  bool own = false;
  for (size_t i = 0, n = m_c.manager->get_installed_count(); i < n && !own; ++i) {
    const s_sounder_entry entry = m_c.manager->get_installed_sounder(i);
    s_variant identified;
    own = entry.device != nullptr && entry.device->get_param(L"identified", &identified) &&
          identified.kind == var_bool && identified.value.b;
  }
  if (own == m_own_sounders_told)
    return;
  m_own_sounders_told = own;
  s_variant told;
  told.set_bool(own);
  m_c.ridivi->set_param(L"own_sounders", &told);
}

void s_shell_events::on_packet(s_proto::i_packet* packet) {
  if (!packet)
    return;
  const uint32_t type = packet->get_type();
  if (type == s_proto::packet_type::ssr1.code) {
    m_c.publish_server_state();
  } else if ((type & s_proto::packet_type::any_channel) == s_proto::packet_type::sc1(0).code ||
             (type & s_proto::packet_type::any_channel) == s_proto::packet_type::tc1(0).code) {
    // A client's server's lines of transceivers the station is not
    // configured for reach no view: they are said instead.
    const std::wstring& id = (type & s_proto::packet_type::any_channel) == s_proto::packet_type::sc1(0).code
                                 ? static_cast<const s_data::s_sounder_struct*>(packet->get_data())->source_id
                                 : static_cast<const s_data::s_trawl_struct*>(packet->get_data())->source_id;
    // A played file's lines are shown whatever their transceivers.
    if (!m_c.is_player_mode() && m_unshown.line(id))
      m_c.post([this] { show_unshown(); });
  } else if (type == s_proto::packet_type::mes1.code) {
    // The message hub's listeners are panels the UI thread makes again (the
    // player): the message goes to them from there, as a copy.
    if (auto* message = static_cast<const s_data::s_message_struct*>(packet->get_data()))
      m_c.post([this, copy = *message] { m_c.ctrl_bundle.s_message_dlgt.invoke(copy); });
  }
}

void s_shell_events::show_unshown() {
  const std::vector<std::wstring> unshown = m_unshown.unshown();
  if (unshown.empty() || !m_sharing_connected)
    return;
  s_resources::i_language* language = m_c.main ? m_c.main->get_language() : nullptr;
  const std::wstring text = s_app::sharing_unshown_text(language, m_sharing_server, unshown);
  safe_release(language);
  // Lines of a transceiver once told come again after a reconnect.
  if (text == m_unshown_told)
    return;
  m_unshown_told = text;
  s_logger::log_f(
      L"Network sharing: the server %s shares transceivers this station is not configured for: %s", L"", 0,
      s_logger::INFO, m_sharing_server.c_str(), s_app::names_listed(unshown).c_str());
  m_notice.show_notice(text);
}

// A file chosen for playing is read on the player's thread: meanwhile the
// notice says how far, and play stays refused; then it plays (the notice
// telling of damage met, if any), or the notice says why it cannot. Play is
// allowed only when the player says so itself: an event of a file left
// meanwhile changes nothing. Damaged places the player finds while the
// file plays are told as they are found.
void s_shell_events::told_by_player(const std::wstring& event, const s_device_value& value) {
  s_resources::i_language* language = m_c.main ? m_c.main->get_language() : nullptr;
  if (event == L"player_refused") {
    m_notice.show_notice(s_app::play_refused_text(language, m_modes.chosen_file(), value.uint));
  } else if (!m_c.is_player_mode()) {
  } else if (event == L"player_loading") {
    m_notice.show_notice(s_app::reading_text(language, m_modes.chosen_file(), value.byte),
                         s_app::reading_text(language, m_modes.chosen_file(), 100));
  } else if (event == L"player_damaged") {
    const s_app::s_skipped_damage skipped = skipped_damage();
    if (skipped.places != 0)
      m_notice.show_notice(s_app::play_skipped_text(language, m_modes.chosen_file(), skipped));
  } else if (m_modes.allow_play()) {
    const std::wstring told = damage_told(language, value.uint);
    if (told.empty())
      m_notice.hide_notice();
    else
      m_notice.show_notice(told);
  }
  safe_release(language);
}

std::wstring s_shell_events::damage_told(s_resources::i_language* language, uint32_t code) const {
  std::vector<std::wstring> parts;
  const uint32_t cut = player_answer(L"get_cut_offset");
  if (cut != 0)
    parts.push_back(
        s_app::play_cut_text(language, m_modes.chosen_file(), player_answer(L"get_cut_time"), cut));
  const s_app::s_skipped_damage skipped = skipped_damage();
  if (skipped.places != 0)
    parts.push_back(s_app::play_skipped_text(language, m_modes.chosen_file(), skipped));
  const uint32_t lost = player_answer(L"get_marks_lost");
  const bool code_told = (code == fourcc("TKVR") && cut != 0) ||
                         (code == fourcc("RKVR") && skipped.places != 0) ||
                         ((code == fourcc("NPEM") || code == fourcc("JPEM")) && lost != 0);
  if (code != 0 && !code_told)
    parts.push_back(s_app::play_damaged_text(language, m_modes.chosen_file(), code));
  if (lost != 0)
    parts.push_back(s_app::marks_lost_text(language, m_modes.chosen_file(), lost));
  if (player_answer(L"get_marks_unread") != 0)
    parts.push_back(s_app::marks_unread_text(language, m_modes.chosen_file()));
  std::wstring told;
  for (const std::wstring& part : parts)
    told += (told.empty() ? L"" : L"\n") + part;
  return told;
}

// The damaged places the player read past in the file it read last, as it
// answers them (none from a player that does not tell).
s_app::s_skipped_damage s_shell_events::skipped_damage() const {
  s_app::s_skipped_damage damage;
  damage.places = player_answer(L"get_damage_places");
  damage.offset = player_answer(L"get_damage_offset");
  damage.seconds = player_answer(L"get_damage_time");
  damage.skipped = player_answer(L"get_damage_skipped");
  return damage;
}

uint32_t s_shell_events::player_answer(const wchar_t* name) const {
  s_devices::i_device* player = m_c.manager ? m_c.manager->get_player_device() : nullptr;
  if (!player)
    return 0;
  s_variant v;
  const uint32_t answer = player->get_param(name, &v) && v.kind == var_uint ? v.value.u : 0;
  safe_release(player);
  return answer;
}

// Recording stopped by itself: the record button goes out, and the notice
// says why and which file keeps what was recorded. A mark that the file
// cannot keep (no line where it was clicked) is told beside the click, for
// a few seconds; recording goes on.
void s_shell_events::told_by_recorder(const std::wstring& event, const s_device_value& value) {
  s_resources::i_language* language = m_c.main ? m_c.main->get_language() : nullptr;
  if (event == L"mark_not_kept") {
    m_notice.show_passing_notice(s_app::mark_not_kept_text(language, value.text));
  } else {
    m_modes.recording(false);
    m_notice.show_notice(
        s_app::recording_stopped_text(language, event == L"stop_recorder_disk_full", value.text));
  }
  safe_release(language);
}

// Shown once for each server waited for (a notice clicked away stays away),
// hidden when the wait ends unless another part's notice took its place.
void s_shell_events::show_awaited_server(s_resources::i_language* language, bool awaiting) {
  if (!awaiting) {
    if (!m_awaited_notice.empty())
      m_notice.hide_notice(std::exchange(m_awaited_notice, {}));
    return;
  }
  const std::wstring text = s_app::sharing_awaited_text(language, m_awaited_server);
  if (text == m_awaited_notice)
    return;
  m_awaited_notice = text;
  m_notice.show_notice(text);
}

bool s_shell_events::waiting_for_server() const {
  return m_c.ridivi && !m_c.sharing_server && !m_sharing_connected;
}
void s_shell_events::show_sharing_state() {
  const bool waiting = waiting_for_server();
  // The station's part in the sharing, logged as it changes.
  const e_sharing part = !m_c.ridivi           ? e_sharing::none
                         : m_c.sharing_server  ? e_sharing::serving
                         : m_sharing_connected ? e_sharing::connected
                                               : e_sharing::waiting;
  if (part != m_sharing_logged) {
    m_sharing_logged = part;
    if (part == e_sharing::waiting)
      s_logger::log_s(
          L"Waiting for a sharing server: the screen shows the server's data once one is connected", L"", 0,
          s_logger::INFO);
    else if (part == e_sharing::connected)
      s_logger::log_s(L"Connected to a sharing server", L"", 0, s_logger::INFO);
    else if (part == e_sharing::serving)
      s_logger::log_s(L"This station is the sharing server", L"", 0, s_logger::INFO);
  }
  m_modes.ping_awaits_role(waiting && m_c.sharing_may_serve && !m_c.embedded);
  s_resources::i_language* language = m_c.main ? m_c.main->get_language() : nullptr;
  show_awaited_server(language, waiting && !m_awaited_server.empty());
  if (!language)
    return;
  std::wstring title = language->get_text(waiting ? "loc_wait_sharing_server" : "title_big");
  // A client names its server, and says when that one sends no echo lines.
  const bool served = m_c.ridivi && !m_c.sharing_server && m_sharing_connected && !m_sharing_server.empty();
  if (served)
    title = m_sharing_no_lines ? s_app::sharing_no_lines_title(language, m_sharing_server)
                               : s_app::sharing_served_title(language, m_sharing_server);
  if (m_c.screen.title)
    m_c.screen.title->set_text(title.c_str());
  if (i_gui_title_panel* spacer = m_c.screen.top_panels.spacer)
    spacer->set_text(waiting ? title.c_str() : L"");
  if (m_c.screen.root)
    m_c.screen.root->invalidate();
  language->release();
}

} // namespace s_core
