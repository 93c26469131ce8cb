#pragma once
#include <cstdio>
#include <cstring>
#include <string>

#include "shared/s_data_navigation.h"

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

// The "NMA1" payload of a sentence a device publishes.
inline s_data::s_nmea_message_struct nmea_message(const std::wstring& talker, const std::wstring& formatter,
                                                  const std::string& sentence) {
  s_data::s_nmea_message_struct m;
  m.talker = talker;
  m.formatter = formatter;
  m.sentence.resize(uint32_t(sentence.size()), uint32_t(sentence.size()));
  std::memcpy(m.sentence.data, sentence.data(), sentence.size());
  return m;
}

} // namespace s_core::s_test
