/*
 * Shows the clock and date carried by tme1 and dat1 packets in a one-parameter panel, captioned as
 * local or UTC time. take_locked fills six fields: hour, minute and second from tme1, and day,
 * month and year from dat1. It also notes whether the time is local. shown_locked turns the fields
 * into the caption and the text shown, and clear_locked zeroes them.
 */
#include "panelset/panels/s_gui_time_panel.h"

#include "panelset/panels/make_panel.h"
#include "shared/packet_types.h"

namespace s_core::s_gui {
namespace types = s_proto::packet_type;

s_gui_time_panel::s_gui_time_panel()
    : s_gui_one_param_panel(time_loss, {types::tme1.code, types::dat1.code}, e_binding::none) {}

void s_gui_time_panel::update_texts(s_resources::i_language* language) {
  if (!language)
    return;
  // Both texts are fetched before locking, so the lock is held only for the swaps.
  std::wstring local = language->get_text("local_time"), utc = language->get_text("utc_time");
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_local_text.swap(local);
    m_utc_text.swap(utc);
  }
  refresh();
}

bool s_gui_time_panel::is_local() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_local;
}

bool s_gui_time_panel::take_locked(s_proto::i_packet& packet) {
  if (packet.get_type() == types::tme1.code) {
    const auto& time = *static_cast<const s_data::s_time_struct*>(packet.get_data());
    m_fields[0] = time.hour;
    m_fields[1] = time.minute;
    m_fields[2] = time.second;
    // Only the formatter L"LOC" counts as local; any other formatter shows the UTC caption.
    m_local = time.formatter == L"LOC";
    return true;
  }
  if (packet.get_type() == types::dat1.code) {
    const auto& date = *static_cast<const s_data::s_date_struct*>(packet.get_data());
    m_fields[3] = date.day;
    m_fields[4] = date.month;
    m_fields[5] = date.year;
    return true;
  }
  return false;
}

// The caption and the local flag stay.
void s_gui_time_panel::clear_locked() {
  for (uint8_t& field : m_fields)
    field = 0;
}

s_gui_time_panel::s_shown s_gui_time_panel::shown_locked() {
  return {m_local ? m_local_text : m_utc_text, time_text(m_fields)};
}

i_gui_time_panel* create_time_panel() {
  return make_panel<s_gui_time_panel>();
}

} // namespace s_core::s_gui
