/*
 * Hands each device channel a row in the first group of six entries, reusing the row it already
 * has.
 */
#include "viewshell/app/s_echosounder_panels_mapper.h"

namespace s_core::s_gui {

void s_echosounder_panels_mapper::place_of(const std::wstring& device_id, uint8_t channel,
                                           s_freq_panel_place& place) {
  for (const s_entry& e : m_entries)
    if (!e.device_id.empty() && e.device_id == device_id && e.channel == channel) {
      place = e.place;
      return;
    }
  for (size_t i = 0; i < group_size; ++i) {
    s_entry& e = m_entries[i];
    if (!e.device_id.empty())
      continue;
    e.device_id = device_id;
    e.channel = channel;
    // Entry i gives row i + 1, so entry 0 is row 1 and entry 5 is row 6; the second group is never
    // assigned here.
    e.place = {int(i) + 1, 1, 1};
    place = e.place;
    return;
  }
}

void s_echosounder_panels_mapper::clear_first_group() {
  for (size_t i = 0; i < group_size; ++i)
    m_entries[i].device_id.clear();
}

} // namespace s_core::s_gui
