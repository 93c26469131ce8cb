/*
 * Answers each parameter query by passing its name and variant to the NMEA sentence-group query.
 */
#include "devices/nmea/s_nmea_device_tuner.h"

#include "devices/nmea/nmea_groups.h"

namespace s_core::s_devices {

bool s_nmea_device_tuner::get_param(const wchar_t* name, s_variant* value) {
  return s_nmea::query_nmea_groups(name, value);
}

} // namespace s_core::s_devices
