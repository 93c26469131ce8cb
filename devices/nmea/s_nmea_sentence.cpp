#include "devices/nmea/s_nmea_sentence.h"

namespace s_core::s_nmea {

namespace {

uint32_t hex_value(char c) {
  if (c >= '0' && c <= '9')
    return uint32_t(c - '0');
  if (c >= 'A' && c <= 'F')
    return uint32_t(c - 'A' + 10);
  if (c >= 'a' && c <= 'f')
    return uint32_t(c - 'a' + 10);
  return 0;
}

} // namespace

bool s_nmea_sentence::parse_header(const char* text, unsigned length) {
  m_field_count = 0;
  if (!text || length < 8 || text[0] != '$')
    return false;
  for (int i = 0; i < 2; ++i) {
    m_talker[i] = text[1 + i];
    m_talker_wide[i] = static_cast<unsigned char>(text[1 + i]);
  }
  for (int i = 0; i < 3; ++i)
    m_formatter[i] = text[3 + i];
  return true;
}

void s_nmea_sentence::parse_fields(const char* text, unsigned length, bool& valid) {
  valid = true;
  m_field_count = 0;
  m_computed_checksum = 0;
  for (unsigned i = 1; i <= 5 && i < length; ++i)
    m_computed_checksum ^= static_cast<unsigned char>(text[i]);

  s_nmea_field* current = nullptr; // characters before the first comma belong to no field
  bool point_seen = false;
  for (unsigned pos = 6; pos < length; ++pos) {
    const char c = text[pos];
    if (c == '\n' || c == '\r')
      return;
    if (c == '*') {
      if (pos + 2 < length) {
        m_received_checksum = (hex_value(text[pos + 1]) << 4) | hex_value(text[pos + 2]);
        valid = valid && m_received_checksum == m_computed_checksum;
      }
      return;
    }
    m_computed_checksum ^= static_cast<unsigned char>(c);
    if (c == ',') {
      if (m_field_count == max_fields) {
        valid = false;
        return;
      }
      current = &m_fields[m_field_count++];
      current->text[0] = 0;
      current->length = 0;
      current->fraction_digits = 0;
      current->integer_digits = 0;
      point_seen = false;
      continue;
    }
    if (!current)
      continue;
    if (current->length == max_field_text) {
      valid = false;
      return;
    }
    current->text[current->length++] = c;
    current->text[current->length] = 0;
    if (point_seen)
      ++current->fraction_digits;
    else if (c == '.')
      point_seen = true;
    else
      ++current->integer_digits;
  }
}

bool s_nmea_sentence::is_formatter(const wchar_t* name) const {
  if (!name)
    return false;
  for (int i = 0; i < 3; ++i)
    if (name[i] == 0 || name[i] != static_cast<wchar_t>(static_cast<unsigned char>(m_formatter[i])))
      return false;
  return true;
}

} // namespace s_core::s_nmea
