#pragma once
#include <cstdint>
#include <string>

#include "devices/nmea/nmea_decode.h"
#include "devices/nmea/nmea_settings.h"
#include "devices/nmea/s_nmea_conveer.h"
#include "shared/fourcc.h"

namespace s_core::s_nmea {

using s_nmea_coordinates_conveer =
    tpl_s_nmea_conveer<s_data::s_position_struct, fourcc("POS1"), decode_position, 3000, 30>;
using s_nmea_time_conveer = tpl_s_nmea_conveer<s_data::s_time_struct, fourcc("TME1"), decode_time, 3000, 31>;
using s_nmea_date_conveer = tpl_s_nmea_conveer<s_data::s_date_struct, fourcc("DAT1"), decode_date, 10000, 32>;
using s_nmea_log_conveer =
    tpl_s_nmea_conveer<s_data::s_speed_struct, fourcc("SPD1"), decode_speed, 10000, 33>;
using s_nmea_gyro_conveer =
    tpl_s_nmea_conveer<s_data::s_heading_struct, fourcc("HDG1"), decode_heading, 10000, 34>;
using s_nmea_temperature_conveer =
    tpl_s_nmea_conveer<s_data::s_temperature_struct, fourcc("TPW1"), decode_water_temperature, 10000, 35>;

// The six sensor converters of the NMEA input device.
class s_nmea_sensors {
public:
  // Appends each sensor's configured formatters to its choice.
  void configure(const s_nmea_settings& settings);
  void set_storage(s_proto::i_storage_packets* store, const std::wstring& device_id);

  // Offers a valid sentence to every sensor that lists formatters, in the
  // order coordinates, date, time, log, gyro, temperature; each converts it
  // when its formatter choice takes it. A sentence with a quantity out of
  // range gives none of its values. Answers those quantities. Receive
  // thread.
  s_refusals offer(const s_nmea_sentence& s);

  // Runs the loss check of every sensor with the elapsed time. Housekeeping
  // thread.
  void tick(uint32_t elapsed_ms);

  s_nmea_conveer& sensor(e_nmea_sensor which) { return *m_in_order[which]; }

private:
  s_nmea_coordinates_conveer m_coordinates;
  s_nmea_date_conveer m_date;
  s_nmea_time_conveer m_time;
  s_nmea_log_conveer m_log;
  s_nmea_gyro_conveer m_gyro;
  s_nmea_temperature_conveer m_temperature;
  s_nmea_conveer* const m_in_order[sensor_count] = {&m_coordinates, &m_date, &m_time,
                                                    &m_log,         &m_gyro, &m_temperature};
};

} // namespace s_core::s_nmea
