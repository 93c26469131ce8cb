#pragma once
#include <cstdint>
#include <string>

namespace s_core {

// Four-letter codes are read high byte first: "POS1" is 'P'<<24 | 'O'<<16 | 'S'<<8 | '1'.
constexpr uint32_t fourcc(char a, char b, char c, char d) {
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
         uint32_t(uint8_t(d));
}

constexpr uint32_t fourcc(const char (&s)[5]) { return fourcc(s[0], s[1], s[2], s[3]); }

// Text of a code, high byte first; bytes outside printable ASCII show as '?'
// so a corrupt code never puts control characters into a log line.
inline std::string fourcc_text(uint32_t code) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(code >> (24 - 8 * i));
    s[i] = (c >= 0x20 && c < 0x7f) ? char(c) : '?';
  }
  return s;
}

inline std::wstring fourcc_wtext(uint32_t code) {
  const std::string s = fourcc_text(code);
  return std::wstring(s.begin(), s.end());
}

}  // namespace s_core
