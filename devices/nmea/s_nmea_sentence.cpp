/*
 * Parses one sentence in two steps that must run in order. parse_header resets the record and
 * takes the address. parse_fields relies on the address length stored by parse_header: it splits
 * the rest into fields while folding every byte after "$" and before "*" into the XOR checksum.
 * take_doubled_start may then accept a checksum that is wrong only by a doubled "$", and
 * is_formatter compares the formatter with a wide name.
 */
#include "devices/nmea/s_nmea_sentence.h"

#include <cstring>

namespace s_core::s_nmea {

namespace {

// The value of a hexadecimal digit, or -1.
int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

bool is_address_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_line_end(char c) {
  return c == '\r' || c == '\n';
}

bool is_printable(char c) {
  return c >= 0x20 && c <= 0x7e;
}

} // namespace

bool s_nmea_sentence::parse_header(const char* text, unsigned length) {
  m_field_count = 0;
  m_talker[0] = 0;
  m_talker_wide[0] = 0;
  m_formatter[0] = 0;
  m_address[0] = 0;
  m_address_length = 0;
  m_proprietary = false;
  m_fault = fault_malformed;
  if (!text || length < 8 || text[0] != '$')
    return false;
  unsigned end = 1;
  // The scan can run one character past max_address, so an over-long address fails the length
  // check below rather than being cut.
  while (end < length && end <= max_address + 1 && is_address_char(text[end]))
    ++end;
  // The address ends where the first field, the checksum or the line ends.
  if (end < length && text[end] != ',' && text[end] != '*' && !is_line_end(text[end]))
    return false;
  const unsigned address_length = end - 1;
  const bool proprietary = text[1] == 'P';
  // "$GPGGA," gives 5 characters: talker "GP", formatter "GGA". "$PGRME," starts with "P" and is
  // proprietary. "$GPGGAX," has 6 and is refused.
  if (proprietary ? address_length < 4 || address_length > max_address : address_length != 5)
    return false;

  m_fault = fault_none;
  m_proprietary = proprietary;
  m_address_length = address_length;
  std::memcpy(m_address, text + 1, address_length);
  m_address[address_length] = 0;
  if (proprietary)
    return true;
  for (int i = 0; i < 2; ++i) {
    m_talker[i] = text[1 + i];
    m_talker_wide[i] = static_cast<unsigned char>(text[1 + i]);
  }
  m_talker[2] = 0;
  m_talker_wide[2] = 0;
  std::memcpy(m_formatter, text + 3, 3);
  m_formatter[3] = 0;
  return true;
}

void s_nmea_sentence::parse_fields(const char* text, unsigned length, bool& valid) {
  valid = false;
  m_fault = fault_malformed;
  m_field_count = 0;
  m_computed_checksum = 0;
  // After a refused header, m_address_length is 0, so no fields are parsed.
  if (!text || m_address_length == 0 || length <= m_address_length)
    return; // no header accepted
  // The sum starts with the address characters; the leading "$" is left out.
  for (unsigned i = 1; i <= m_address_length; ++i)
    m_computed_checksum ^= static_cast<unsigned char>(text[i]);

  valid = true;
  m_fault = fault_none;
  const auto refuse = [&](e_fault why) {
    valid = false;
    m_fault = why;
  };
  s_nmea_field* current = nullptr;
  bool point_seen = false;
  for (unsigned pos = 1 + m_address_length; pos < length; ++pos) {
    const char c = text[pos];
    // A sentence without "*" ends at its line end and stays valid.
    if (is_line_end(c))
      return;
    if (c == '*') {
      if (pos + 2 >= length)
        return; // too close to the end to hold a checksum
      const int high = hex_value(text[pos + 1]);
      const int low = hex_value(text[pos + 2]);
      if (high < 0 || low < 0)
        return refuse(fault_malformed);
      // Only CR or LF may follow the two digits.
      for (unsigned rest = pos + 3; rest < length; ++rest)
        if (!is_line_end(text[rest]))
          return refuse(fault_malformed);
      // "*4F" gives 0x4F, compared with the XOR of everything between "$" and "*".
      m_received_checksum = uint32_t(high << 4 | low);
      if (m_received_checksum != m_computed_checksum)
        refuse(fault_checksum);
      return;
    }
    if (!is_printable(c))
      return refuse(fault_malformed);
    m_computed_checksum ^= static_cast<unsigned char>(c);
    if (c == ',') {
      // Each comma opens a field, so the 65th comma refuses the sentence.
      if (m_field_count == max_fields)
        return refuse(fault_malformed);
      current = &m_fields[m_field_count++];
      current->text[0] = 0;
      current->length = 0;
      current->fraction_digits = 0;
      current->integer_digits = 0;
      point_seen = false;
      continue;
    }
    if (!current)
      continue; // only when called with a text other than the header's
    if (current->length == max_field_text)
      return refuse(fault_malformed);
    current->text[current->length++] = c;
    current->text[current->length] = 0;
    // "-12.50" gives length 6, integer_digits 3 (the sign counts) and fraction_digits 2.
    if (point_seen)
      ++current->fraction_digits;
    else if (c == '.')
      point_seen = true;
    else
      ++current->integer_digits;
  }
}

bool s_nmea_sentence::take_doubled_start(char* text, unsigned length) {
  // A receiver that also summed the second "$" (0x24) sends 0x65 where the computed sum is 0x41:
  // 0x41 XOR 0x24 is 0x65.
  if (m_fault != fault_checksum || (m_received_checksum ^ m_computed_checksum) != '$')
    return false;
  // parse_fields refused it for the sum alone, so the digits follow the last "*".
  unsigned star = length;
  while (star > 0 && text[--star] != '*') {
  }
  if (text[star] != '*' || star + 2 >= length)
    return false;
  static const char digits[] = "0123456789ABCDEF";
  // The digits are written in upper case into the caller's text, and the stored sum is made to
  // agree.
  text[star + 1] = digits[m_computed_checksum >> 4];
  text[star + 2] = digits[m_computed_checksum & 15];
  m_received_checksum = m_computed_checksum;
  m_fault = fault_none;
  return true;
}

bool s_nmea_sentence::is_formatter(const wchar_t* name) const {
  if (!name)
    return false;
  // A name shorter than three characters fails at its terminating zero; characters after the third
  // are ignored.
  for (int i = 0; i < 3; ++i)
    if (name[i] == 0 || name[i] != static_cast<wchar_t>(static_cast<unsigned char>(m_formatter[i])))
      return false;
  return true;
}

} // namespace s_core::s_nmea
