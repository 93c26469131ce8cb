#pragma once
#include <cstdint>
#include <string_view>

namespace s_core::s_nmea {

// One field of a sentence with the precision of the value it holds.
struct s_nmea_field {
  char text[64];           // at most 63 characters, always zero-terminated
  uint8_t length;          // characters in the text, sign and point included
  uint8_t fraction_digits; // characters after the first "."
  uint8_t integer_digits;  // characters before the first "."
};

// One NMEA 0183 sentence as talker, formatter and numbered fields (field 0 is
// the first after the address), with its XOR checksum. A fixed-size record
// reused for every sentence; no locks.
//
// Only what can be a sentence is accepted: a standard address is five
// characters of A-Z and 0-9 (talker and formatter); one that starts with "P"
// is proprietary ("P", maker, type) and has neither talker nor formatter, so
// no sensor mistakes it for a standard one. Fields hold printable characters
// only, so bytes read at a wrong baud rate never pass for a sentence.
class s_nmea_sentence {
public:
  // Why the last text was refused by parse_header or found not valid by
  // parse_fields.
  enum e_fault { fault_none, fault_checksum, fault_malformed };

  // Receivers send sentences of more than 32 fields (34 and beyond); a
  // sentence with more than this many is refused rather than cut.
  static constexpr unsigned max_fields = 64;
  static constexpr unsigned max_field_text = sizeof(s_nmea_field::text) - 1;
  // "P", a maker's three characters and a type of up to six.
  static constexpr unsigned max_address = 10;

  virtual ~s_nmea_sentence() = default;

  // Clears the fields and accepts a text of at least 8 bytes that begins
  // with "$" and an address ended by ",", "*" or the line end: talker :=
  // characters 1-2, formatter := characters 3-5; both empty for a
  // proprietary address.
  bool parse_header(const char* text, unsigned length);

  // Splits the text after the address into fields and checks the optional
  // checksum. `valid` is false (and fault() says why) when a checksum is
  // present and wrong, when a field holds a character that is not printable,
  // when anything but the line end follows the checksum's two hexadecimal
  // digits, or when the sentence has more than max_fields fields or a field
  // longer than max_field_text characters (the record then holds only what
  // fitted).
  void parse_fields(const char* text, unsigned length, bool& valid);

  // Some receivers begin every sentence with "$$" and count the second "$"
  // into the checksum. A sentence that parse_fields found wrong by exactly
  // that character is taken as valid, and the checksum digits of `text` are
  // written anew so that the sentence passed on checks as a plain one.
  // Answers whether it was taken.
  bool take_doubled_start(char* text, unsigned length);

  // Whether the first three characters of `name` equal the formatter.
  bool is_formatter(const wchar_t* name) const;

  unsigned field_count() const { return m_field_count; }
  const s_nmea_field& field(unsigned n) const { return m_fields[n]; }
  // A field that the sentence has and that is not empty.
  bool has_value(unsigned n) const { return n < m_field_count && m_fields[n].length != 0; }
  std::string_view field_text(unsigned n) const {
    return has_value(n) ? std::string_view(m_fields[n].text, m_fields[n].length) : std::string_view();
  }

  // Two characters, or none for a proprietary sentence.
  std::string_view talker() const { return std::string_view(m_talker); }
  const wchar_t* talker_wide() const { return m_talker_wide; }
  // Three characters, or none for a proprietary sentence.
  std::string_view formatter() const { return std::string_view(m_formatter); }
  bool is_proprietary() const { return m_proprietary; }
  // The address as received, for log lines.
  std::string_view address() const { return std::string_view(m_address); }
  e_fault fault() const { return m_fault; }
  uint32_t received_checksum() const { return m_received_checksum; }
  uint32_t computed_checksum() const { return m_computed_checksum; }

private:
  s_nmea_field m_fields[max_fields]{};
  char m_talker[3] = {};
  wchar_t m_talker_wide[3] = {};
  char m_formatter[4] = {};
  char m_address[max_address + 1] = {};
  unsigned m_address_length = 0;
  bool m_proprietary = false;
  e_fault m_fault = fault_none;
  uint32_t m_field_count = 0;
  uint32_t m_received_checksum = 0;
  uint32_t m_computed_checksum = 0;
};

} // namespace s_core::s_nmea
