#pragma once
#include <cstdint>
#include <functional>

namespace s_core::s_devices {

// One reading of the PC's local clock.
struct s_local_time {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
};

using t_local_clock = std::function<s_local_time()>;

s_local_time read_local_time();

} // namespace s_core::s_devices
