/*
 * Dialog logic for editing one NMEA device and for picking the sentences of one group. The device
 * dialog lists the period choices and the ports gathered through the core's port enumeration. On
 * OK it frees the old port, claims the chosen one for the device and hands the updated record to
 * the core. The sentence dialog ticks each offered sentence that is already chosen, and on OK it
 * rebuilds the chosen list from the ticks in offered order.
 */
#include "rigtune/pages/nmea_dialogs.h"

#include <algorithm>

#include "platform/wxdialogs/data_exchange.h"
#include "rigtune/core/s_main_tuner.h"
#include "shared/i_link.h"

namespace s_core::s_rigtune {
namespace {

// The periods offered, longest first; a period the file holds that is not
// among them is offered in its place, so it is shown and kept as it is.
std::vector<std::wstring> offered_periods(uint16_t held) {
  std::vector<uint16_t> periods = {1000, 500, 200, 100};
  // The held period goes before the first shorter one, so the list stays longest first: a held 300
  // lands between 500 and 200, and a held 2000 lands before 1000. A held 50 goes at the end,
  // because find_if then returns end().
  if (std::find(periods.begin(), periods.end(), held) == periods.end())
    periods.insert(std::find_if(periods.begin(), periods.end(), [held](uint16_t p) { return p < held; }),
                   held);
  std::vector<std::wstring> texts;
  for (uint16_t p : periods)
    texts.push_back(std::to_wstring(p));
  return texts;
}

int index_of(const std::vector<std::wstring>& items, const std::wstring& text) {
  const auto it = std::find(items.begin(), items.end(), text);
  return it == items.end() ? -1 : int(it - items.begin());
}

} // namespace

// Device options.

void s_nmea_device_dialog::on_port_record(s_port_record& record) {
  const s_link_entry* entry = record.link ? record.link->get_entry() : nullptr;
  // A port is listed when it is free or is already the device's own, so the device's current port
  // stays selectable even though it is in use.
  if (entry && (record.user == free_id || entry->id == m_device.link_id))
    m_ports.push_back(entry->id);
}

void s_nmea_device_dialog::open(i_dialog_view& view) {
  m_view = &view;
  const std::vector<std::wstring> periods = offered_periods(m_device.out_period_ms);
  view.set_items(id_period, periods);
  view.select(id_period, index_of(periods, std::to_wstring(m_device.out_period_ms)));
  // free_id comes first. Index 0 therefore means no port, and it is the fallback selection when
  // the device's link id is not among the listed ports.
  m_ports = {free_id};
  m_core.enum_ports(this);
  view.set_items(id_port, m_ports);
  const int port = index_of(m_ports, m_device.link_id);
  view.select(id_port, port < 0 ? 0 : port);
}

bool s_nmea_device_dialog::on_ok() {
  const std::wstring port = m_view->text(id_port);
  // The old port is released before the new one is claimed, so choosing the same port again frees
  // it and then claims it back.
  m_core.free_port(m_device.link_id);
  m_device.link_id = port.empty() ? std::wstring(free_id) : port;
  if (m_device.link_id != free_id)
    m_core.set_port_user(m_device.link_id, m_device.device_id);
  m_device.out_period_ms =
      uint16_t(parse_integer(m_view->text(id_period)).value_or(s_nmea_device_record::default_out_period_ms));
  m_core.update_nmea_device(m_device);
  return true;
}

// Sentences of a group.

void s_choose_sentences_dialog::open(i_dialog_view& view) {
  m_view = &view;
  view.set_items(id_sentences, m_offered);
  for (size_t i = 0; i < m_offered.size(); ++i)
    view.set_item_checked(id_sentences, int(i),
                          std::find(m_chosen.begin(), m_chosen.end(), m_offered[i]) != m_chosen.end());
}

bool s_choose_sentences_dialog::on_ok() {
  m_chosen.clear();
  for (size_t i = 0; i < m_offered.size(); ++i)
    if (m_view->item_checked(id_sentences, int(i)))
      m_chosen.push_back(m_offered[i]);
  return true;
}

} // namespace s_core::s_rigtune
