/*
 * Reads the PC's local clock once into the six fields of s_local_time.
 */
#include "devices/time/local_clock.h"

#include <ctime>

namespace s_core::s_devices {

s_local_time read_local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // std::tm counts years from 1900 and months from zero, so both are shifted back here.
  return {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint8_t>(t.tm_mon + 1),
          static_cast<uint8_t>(t.tm_mday),         static_cast<uint8_t>(t.tm_hour),
          static_cast<uint8_t>(t.tm_min),          static_cast<uint8_t>(t.tm_sec)};
}

} // namespace s_core::s_devices
