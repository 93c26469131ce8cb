#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/nmea/s_nmea_sentence.h"

namespace s_core::s_nmea {

// Builds one NMEA 0183 sentence field by field, in the field records of the
// parser, and writes its text with the checksum. A fixed-size value: nothing
// is allocated, the record is reused for every sentence. Its owner serialises
// all calls.
class s_nmea_composer {
public:
  static constexpr unsigned max_fields = 32;
  static constexpr unsigned field_text_capacity = sizeof(s_nmea_field::text) - 1;
  // Precision is clamped so that the scaled value stays exact in 64 bits and
  // sign, digits and point always fit the field.
  static constexpr unsigned max_fraction_digits = 9;

  virtual ~s_nmea_composer() = default;

  // Starts a sentence: talker (two characters), formatter (three characters)
  // and `field_count` empty fields. Refuses a talker or formatter that is too
  // short or holds a character that would break the sentence's framing, and
  // more than max_fields fields; nothing can be composed then.
  bool set_header(const wchar_t* talker, unsigned field_count, const wchar_t* formatter);

  // Writes `value` with at least `integer_digits` digits before the point and
  // exactly `fraction_digits` after it, rounded once. A value that is not
  // finite or too large to write leaves the field empty and answers false.
  bool set_number(double value, unsigned integer_digits, unsigned field, unsigned fraction_digits);

  // An unsigned decimal number of at least one digit.
  bool set_digit(unsigned field, unsigned value);

  // A one-character field, such as a unit letter.
  bool set_char(unsigned field, char c);

  // "$", address, the fields, "*", two upper-case hexadecimal checksum digits
  // and CR LF; empty when no header has been accepted. Valid until the next
  // call.
  std::string_view compose();

  const s_nmea_field& field(unsigned n) const { return m_fields[n]; }
  unsigned field_count() const { return m_field_count; }
  std::wstring talker() const { return std::wstring(m_talker, m_talker + 2); }
  std::wstring formatter() const { return std::wstring(m_formatter, m_formatter + 3); }

private:
  bool clear_field(unsigned n);

  s_nmea_field m_fields[max_fields]{};
  // "$", address, every field with its comma, "*hh" and CR LF.
  char m_output[1 + 5 + max_fields * (1 + field_text_capacity) + 3 + 2]{};
  char m_talker[3]{};
  char m_formatter[4]{};
  unsigned m_field_count = 0;
  bool m_header_ok = false;
};

} // namespace s_core::s_nmea
