#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config_records.h"

namespace s_core::s_nmea {

// The six sensors of the NMEA input device, in the order it offers sentences;
// their ids and formatters are their input groups' (nmea_groups.h).
enum e_nmea_sensor : unsigned {
  sensor_coordinates,
  sensor_date,
  sensor_time,
  sensor_log,
  sensor_gyro,
  sensor_temperature,
  sensor_count,
};

// What the device's configuration element asks for.
struct s_nmea_settings {
  // With a one-second tick, outputs go out once a second unless told otherwise.
  static constexpr uint16_t default_out_period_ms = 1000;

  std::wstring link_id;
  uint16_t out_period_ms = default_out_period_ms;
  // Per sensor, the formatters it can read that the configuration lists, most
  // preferred first; any other is refused with a warning.
  std::vector<std::string> inputs[sensor_count];
  // Formatters to write out, each once, in order.
  std::vector<std::wstring> outputs;
};

// Reads the children "link", "out_period", "nmea_in" and "nmea_out" of a
// device element in document order. A period that is not a number from 0 to
// 65535 is logged and the default used (read_out_period).
s_nmea_settings read_nmea_settings(const s_config_node& device);

// An output period's text, as the device and the configuration utility read
// it: a number from 0 to 65535, or else the default, logged at WARNING.
uint16_t read_out_period(const std::wstring& device_id, const std::wstring& text);

} // namespace s_core::s_nmea
