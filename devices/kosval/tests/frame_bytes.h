#pragma once
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "devices/kosval/kosval_frames.h"

namespace s_core::s_devices::s_kosval {

// Bytes written as the tests' tables write them: pairs of hex digits, with
// blanks and '|' between fields for the reader, and "00x7" for a byte that
// repeats seven times.
inline std::string bytes_of(const char* text) {
  std::string out;
  const std::string s = text;
  for (size_t i = 0; i < s.size();) {
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) {
      ++i;
      continue;
    }
    const char byte = char(std::stoi(s.substr(i, 2), nullptr, 16));
    i += 2;
    size_t times = 1;
    if (i < s.size() && s[i] == 'x') {
      size_t digits = 0;
      times = std::stoul(s.substr(i + 1), &digits);
      i += 1 + digits;
    }
    out.append(times, byte);
  }
  return out;
}

inline std::string bytes_of(const s_frame& frame) {
  return std::string(frame.bytes.begin(), frame.bytes.begin() + frame.size);
}

// Hex for failure messages.
inline std::string hex(const std::string& bytes) {
  std::string out;
  char pair[4];
  for (unsigned char b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x ", b);
    out += pair;
  }
  return out;
}

} // namespace s_core::s_devices::s_kosval
