#pragma once
#include <cstdint>

namespace s_core::s_data {

// What is known of one echo line where it is drawn: bottom, ship position,
// time and ping number. 48 bytes; heads the mark request payload.
struct s_echo_point {
  double bottom_depth = 0; // metres; 0 when no bottom was found
  double latitude = 0;     // degrees
  double longitude = 0;    // degrees
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t day = 0;
  uint8_t month = 0;
  uint8_t year = 0; // two digits
  uint16_t reserved = 0;
  uint32_t reserved_words[3] = {};
  uint32_t ping_number = 0; // tag of the echo packet of the line; 0 = none
};
static_assert(sizeof(s_echo_point) == 48);

} // namespace s_core::s_data
