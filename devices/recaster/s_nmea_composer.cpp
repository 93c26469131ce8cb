/*
 * Writes NMEA 0183 sentences into fixed buffers. set_header checks and copies the two-character
 * talker and the three-character formatter, then zeroes the requested fields. set_number,
 * set_digit and set_char each clear one field and write its text. compose joins "$", the address,
 * the comma-separated fields, the XOR checksum and CR LF in m_output. A refused header leaves zero
 * fields, so every setter fails and compose returns empty until a later header succeeds.
 */
#include "devices/recaster/s_nmea_composer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace s_core::s_nmea {

namespace {

// Characters that frame a sentence or are reserved by NMEA 0183 never appear
// inside the address.
bool is_address_char(wchar_t c) {
  // Control characters, space, DEL and anything outside ASCII are rejected, so the narrowing cast
  // in copy_address loses nothing.
  if (c <= 0x20 || c >= 0x7f)
    return false;
  return std::wcschr(L"$*,!\\^~", c) == nullptr;
}

// Reads exactly count characters. A shorter text hits its terminator, which is at most 0x20 and is
// rejected; a longer text contributes only its first count characters.
bool copy_address(const wchar_t* from, char* to, unsigned count) {
  if (!from)
    return false;
  for (unsigned i = 0; i < count; ++i) {
    if (!is_address_char(from[i]))
      return false;
    to[i] = static_cast<char>(from[i]);
  }
  // The destination buffers hold count plus one characters for this terminator.
  to[count] = 0;
  return true;
}

constexpr long long power_of_ten(unsigned n) {
  long long p = 1;
  while (n--)
    p *= 10;
  return p;
}

} // namespace

bool s_nmea_composer::set_header(const wchar_t* talker, unsigned field_count, const wchar_t* formatter) {
  m_header_ok = false;
  m_field_count = 0;
  if (field_count > max_fields || !copy_address(talker, m_talker, 2) ||
      !copy_address(formatter, m_formatter, 3))
    return false;
  m_field_count = field_count;
  // Only the fields of this sentence are zeroed; fields past field_count are never read by
  // compose.
  std::memset(m_fields, 0, sizeof(s_nmea_field) * field_count);
  m_header_ok = true;
  return true;
}

bool s_nmea_composer::clear_field(unsigned n) {
  if (n >= m_field_count)
    return false;
  m_fields[n] = s_nmea_field{};
  return true;
}

bool s_nmea_composer::set_number(double value, unsigned integer_digits, unsigned field,
                                 unsigned fraction_digits) {
  if (!clear_field(field))
    return false;
  const unsigned fraction = std::min(fraction_digits, max_fraction_digits);
  // Room for a sign and the point beside the digits.
  const unsigned integer = std::min(integer_digits, field_text_capacity - 2 - fraction);
  if (!std::isfinite(value))
    return false;
  // Round the scaled value once, then split it: 7.3 stays 7.3 and 9.96 with
  // one digit carries into 10.0.
  const long long scale = power_of_ten(fraction);
  const double scaled = std::fabs(value) * static_cast<double>(scale);
  // 2^63 is the first magnitude llround cannot return as a long long.
  if (!(scaled < 0x1p63))
    return false;
  const long long rounded = std::llround(scaled);
  // Example: -0.04 with one digit scales to 0.4 and rounds to 0, so no minus is written and the
  // text is "0.0".
  const bool negative = value < 0 && rounded != 0;
  s_nmea_field& f = m_fields[field];
  const int written =
      std::snprintf(f.text, sizeof f.text, "%s%.*lld.%.*lld", negative ? "-" : "", static_cast<int>(integer),
                    rounded / scale, static_cast<int>(fraction), rounded % scale);
  // snprintf reports the length it wanted; clamping keeps length within the text buffer.
  f.length = static_cast<uint8_t>(std::clamp(written, 0, static_cast<int>(field_text_capacity)));
  f.integer_digits = static_cast<uint8_t>(integer);
  f.fraction_digits = static_cast<uint8_t>(fraction);
  return true;
}

bool s_nmea_composer::set_digit(unsigned field, unsigned value) {
  if (!clear_field(field))
    return false;
  s_nmea_field& f = m_fields[field];
  const int written = std::snprintf(f.text, sizeof f.text, "%u", value);
  f.length = static_cast<uint8_t>(std::clamp(written, 0, static_cast<int>(field_text_capacity)));
  f.integer_digits = 1;
  return true;
}

bool s_nmea_composer::set_char(unsigned field, char c) {
  if (!clear_field(field))
    return false;
  s_nmea_field& f = m_fields[field];
  f.text[0] = c;
  f.length = 1;
  return true;
}

std::string_view s_nmea_composer::compose() {
  if (!m_header_ok)
    return {};
  char* out = m_output;
  *out++ = '$';
  out = std::copy_n(m_talker, 2, out);
  out = std::copy_n(m_formatter, 3, out);
  for (unsigned i = 0; i < m_field_count; ++i) {
    *out++ = ',';
    out = std::copy_n(m_fields[i].text, m_fields[i].length, out);
  }
  unsigned checksum = 0;
  // The checksum XORs every character between "$" and "*", the address included.
  for (const char* p = m_output + 1; p != out; ++p)
    checksum ^= static_cast<unsigned char>(*p);
  static const char hex[] = "0123456789ABCDEF";
  *out++ = '*';
  *out++ = hex[(checksum >> 4) & 0xf];
  *out++ = hex[checksum & 0xf];
  *out++ = '\r';
  *out++ = '\n';
  return std::string_view(m_output, static_cast<size_t>(out - m_output));
}

} // namespace s_core::s_nmea
