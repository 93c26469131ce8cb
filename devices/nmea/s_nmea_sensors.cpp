/*
 * Passes configuration, the store and the ticks on to the six converters, and offers each sentence
 * to them with its refused quantities worked out once for all.
 */
#include "devices/nmea/s_nmea_sensors.h"

namespace s_core::s_nmea {

void s_nmea_sensors::configure(const s_nmea_settings& settings) {
  for (unsigned i = 0; i < sensor_count; ++i)
    for (const std::string& formatter : settings.inputs[i])
      m_in_order[i]->actual_data().add(formatter);
}

void s_nmea_sensors::set_storage(s_proto::i_storage_packets* store, const std::wstring& device_id) {
  for (s_nmea_conveer* c : m_in_order)
    c->set_storage(store, device_id);
}

s_refusals s_nmea_sensors::offer(const s_nmea_sentence& s) {
  const s_refusals refused = refused_quantities(s);
  for (s_nmea_conveer* c : m_in_order)
    if (!c->actual_data().empty())
      c->convert(s, refused.any());
  return refused;
}

void s_nmea_sensors::tick(uint32_t elapsed_ms) {
  // The loss check runs in its own order, time first, not in m_in_order's.
  s_nmea_conveer* const check_order[] = {&m_time, &m_date, &m_coordinates, &m_log, &m_gyro, &m_temperature};
  for (s_nmea_conveer* c : check_order)
    c->check_loss(elapsed_ms);
}

} // namespace s_core::s_nmea
