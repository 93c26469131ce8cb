#pragma once
#include <cstdio>
#include <string>

namespace s_core::s_test {

// An NMEA sentence as a talker sends it: "$", the body, "*", the checksum
// of the body and CR LF.
inline std::string nmea_sentence(const std::string& body) {
  unsigned x = 0;
  for (char c : body)
    x ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", x);
  return "$" + body + tail;
}

} // namespace s_core::s_test
