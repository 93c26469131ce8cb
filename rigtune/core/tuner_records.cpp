/*
 * Keeps sensor entries in a vector searched linearly by id, so they stay in the order they were
 * first set. set replaces an entry in place, so it keeps its position.
 */
#include "rigtune/core/tuner_records.h"

#include <algorithm>

namespace s_core::s_rigtune {

void s_nmea_sensor_map::set(const s_nmea_sensor_entry& entry) {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const s_nmea_sensor_entry& e) { return e.id == entry.id; });
  if (it == m_entries.end())
    m_entries.push_back(entry);
  else
    *it = entry;
}

bool s_nmea_sensor_map::erase(const std::wstring& id) {
  // True when an entry had the id. Only set adds entries and it never duplicates an id, so at most
  // one is removed.
  return std::erase_if(m_entries, [&](const s_nmea_sensor_entry& e) { return e.id == id; }) != 0;
}

const s_nmea_sensor_entry* s_nmea_sensor_map::find(const std::wstring& id) const {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const s_nmea_sensor_entry& e) { return e.id == id; });
  // The pointer lasts only until the next appending set or erase, which can move the elements.
  return it == m_entries.end() ? nullptr : &*it;
}

} // namespace s_core::s_rigtune
