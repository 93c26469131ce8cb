// The devices the application holds, their events, the packets it answers,
// the server state it publishes and the screenshot chooser's list.
#include <cwchar>

#include "shared/i_lang_controller.h"
#include "shared/i_main.h"
#include "shared/i_packet.h"
#include "shared/i_theme_mgr.h"
#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"
#include "shared/s_variant.h"
#include "viewshell/app/s_viewshell.h"
#include "viewshell/core/notice_texts.h"

namespace s_core {

using namespace s_gui;
using s_app::button_id;
using s_app::e_button;

void s_viewshell::on_device(const wchar_t* type_id, const wchar_t*, s_devices::i_device* device, int) {
  if (!type_id || !device)
    return;
  const std::wstring type = type_id;
  auto hold = [&](s_devices::i_device*& slot) {
    safe_release(slot);
    device->add_ref();
    slot = device;
  };
  if (type == L"RECORDER") {
    hold(m_recorder);
    device->set_callback(this);
  } else if (type == L"PLAYER") {
    // The manager holds the player.
    device->set_callback(this);
  } else if (type == L"KOSVAL") {
    hold(m_kosval);
    device->set_callback(this);
  } else if (type == L"RIDIVI") {
    hold(m_ridivi);
    device->set_callback(this);
    if (m_embedded)
      device->set_param(L"only_client_role", nullptr);
    device->set_param(L"begin_work", nullptr);
  } else if (type == L"TIMEDEV") {
    hold(m_timedev);
    device->set_param(L"begin_work", nullptr);
  }
}

void s_viewshell::on_device_event(const wchar_t*, const wchar_t* event, s_variant* value) {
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
  post([this, name = std::wstring(event), copy = std::move(copy)] { handle_device_event(name, copy); });
}

void s_viewshell::handle_device_event(const std::wstring& event, const s_device_value& value) {
  const bool has_byte = value.has_byte;
  const uint8_t byte = value.byte;
  if (event == L"player_paused") {
    m_screen.for_each_play_panel(
        [](i_gui_play_panel* p) { p->set_button_checked(button_id(e_button::play), false); });
  } else if (event == L"player_loading" || event == L"player_ready" || event == L"player_refused") {
    told_by_player(event, value);
  } else if (event == L"stop_recorder_limit") {
    recording(false);
  } else if (event == L"stop_recorder_disk_full" || event == L"stop_recorder_failed") {
    told_by_recorder(event, value);
  } else if (event == L"get_pallete") {
    if (m_kosval && m_theme) {
      s_variant v;
      v.set_uchar(m_theme->variant());
      m_kosval->set_param(L"send_pallete", &v);
    }
  } else if (event == L"set_pallete") {
    if (has_byte && byte <= 3)
      m_ctrl_bundle.s_chg_theme_dlgt.invoke(byte, true);
  } else if (event == L"ridivi_client_started" || event == L"ridivi_server_stopped" ||
             event == L"ridivi_server_started") {
    m_sharing_server = event == L"ridivi_server_started";
    set_state([&](s_data::s_server_state_struct& s) { s.last_byte = m_sharing_server ? 0 : 1; });
    publish_server_state();
    live_mode(local_control_permitted());
    show_sharing_state();
  } else if (event == L"ridivi_client_connected") {
    m_sharing_connected = true;
    show_sharing_state();
  } else if (event == L"ridivi_client_stopped") {
    // Its server's lines are gone with it: the panels say so at once rather
    // than showing the last picture as current; lines bring them back.
    if (m_sharing_connected)
      m_manager.lose_all(L"the connection to the sharing server is lost");
    m_sharing_connected = false;
    show_sharing_state();
  }
}

void s_viewshell::on_packet(s_proto::i_packet* packet) {
  if (!packet)
    return;
  const uint32_t type = packet->get_type();
  if (type == s_proto::packet_type::ssr1.code) {
    publish_server_state();
  } else if (type == s_proto::packet_type::mes1.code) {
    // The message hub's listeners are panels the UI thread makes again (the
    // player): the message goes to them from there, as a copy.
    if (auto* message = static_cast<const s_data::s_message_struct*>(packet->get_data()))
      post([this, copy = *message] { m_ctrl_bundle.s_message_dlgt.invoke(copy); });
  }
}

// A file chosen for playing is read on the player's thread: meanwhile the
// notice says how far, and play stays refused; then it plays (the notice
// telling of damage met, if any), or the notice says why it cannot. Play is
// allowed only when the player says so itself: an event of a file left
// meanwhile changes nothing.
void s_viewshell::told_by_player(const std::wstring& event, const s_device_value& value) {
  s_resources::i_language* language = m_main ? m_main->get_language() : nullptr;
  if (event == L"player_refused") {
    show_notice(s_app::play_refused_text(language, m_chosen_file, value.uint));
  } else if (!is_player_mode()) {
  } else if (event == L"player_loading") {
    show_notice(s_app::reading_text(language, m_chosen_file, value.byte),
                s_app::reading_text(language, m_chosen_file, 100));
  } else {
    s_variant pause;
    pause.set_uchar(0);
    s_devices::i_device* player = m_manager.get_player_device();
    const bool ready = player && player->set_param(L"play_file", &pause);
    safe_release(player);
    if (ready) {
      m_screen.for_each_play_panel([](i_gui_play_panel* p) {
        for (e_button id : s_app::play_moves)
          p->enable_button(button_id(id), true);
      });
      if (value.uint != 0)
        show_notice(s_app::play_damaged_text(language, m_chosen_file, value.uint));
      else
        hide_notice();
    }
  }
  safe_release(language);
}

// Recording stopped by itself: the record button goes out, and the notice
// says why and which file keeps what was recorded.
void s_viewshell::told_by_recorder(const std::wstring& event, const s_device_value& value) {
  recording(false);
  s_resources::i_language* language = m_main ? m_main->get_language() : nullptr;
  show_notice(s_app::recording_stopped_text(language, event == L"stop_recorder_disk_full", value.text));
  safe_release(language);
}

s_data::s_server_state_struct s_viewshell::server_state() const {
  std::lock_guard<std::mutex> lock(m_state_lock);
  return m_state;
}

void s_viewshell::set_state(const std::function<void(s_data::s_server_state_struct&)>& change) {
  std::lock_guard<std::mutex> lock(m_state_lock);
  change(m_state);
}

void s_viewshell::publish_server_state() {
  if (!m_storage)
    return;
  const s_data::s_server_state_struct state = server_state();
  m_storage->put_data(s_proto::packet_type::sss1, state, 0);
}

bool s_viewshell::local_control_permitted() const {
  return !m_embedded && (!m_ridivi || m_sharing_server);
}

bool s_viewshell::is_player_mode() const {
  return m_manager.get_work_mode() == s_echosounder_mgr::work_mode_player;
}

void s_viewshell::on_file_desc(const wchar_t* path, const wchar_t* description) {
  m_screenshots.emplace_back(description ? description : L"", path ? path : L"");
  m_screenshot_index = 0;
  if (m_screenshots.size() == 1)
    show_screenshot(0);
}

void s_viewshell::on_clear() {
  m_screenshots.clear();
  m_screenshot_index = 0;
}

void s_viewshell::show_screenshot(size_t index) {
  if (m_screen.screenshot && index < m_screenshots.size())
    m_screen.screenshot->show_picture(m_screenshots[index].second.c_str());
}

} // namespace s_core
