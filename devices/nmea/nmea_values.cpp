/*
 * Parses sentence fields into numbers, letters, times and dates, and converts NMEA degree-minute
 * values to decimal degrees. Each reader takes the field whole or reports nothing, so trailing
 * text or an out-of-range group refuses it. The time and date readers share a six-digit split into
 * three two-digit groups, then add their own checks on what follows and on ranges.
 */
#include "devices/nmea/nmea_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace s_core::s_nmea {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Blanks and a "+" may stand before the number.
std::string_view number_text(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  // from_chars refuses a leading '+', so it is dropped here; a '-' is left for from_chars, which
  // accepts it.
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  return text;
}

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_digit);
}

uint8_t two_digits(std::string_view text, size_t at) {
  // Both characters must already be known to be digits; six_digits checks them before calling.
  return static_cast<uint8_t>((text[at] - '0') * 10 + (text[at + 1] - '0'));
}

// Three two-digit groups from a field that starts with six digits; what may
// follow them is the caller's to say.
std::optional<s_nmea_triple> six_digits(std::string_view text) {
  if (text.size() < 6 || !all_digits(text.substr(0, 6)))
    return std::nullopt;
  return s_nmea_triple{two_digits(text, 0), two_digits(text, 2), two_digits(text, 4)};
}

} // namespace

s_nmea_number read_number(const s_nmea_sentence& s, unsigned field) {
  s_nmea_number n;
  const std::string_view text = number_text(s.field_text(field));
  const char* const end = text.data() + text.size();
  double value = 0;
  // chars_format::fixed refuses exponent forms such as "1e3", and from_chars ignores the locale.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // Example: "12.5x" parses 12.5, but ptr stops at 'x' rather than end, so the whole field is
  // refused; a trailing blank is refused the same way.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
    return n;
  n.read = true;
  n.value = value;
  // The digit counts come from the field record, not from the stripped text.
  n.integer_digits = s.field(field).integer_digits;
  n.fraction_digits = s.field(field).fraction_digits;
  return n;
}

std::optional<uint32_t> read_unsigned(const s_nmea_sentence& s, unsigned field) {
  const std::string_view text = s.field_text(field);
  // Nine digits stay below 10^9, within uint32_t, so the unchecked from_chars cannot overflow.
  if (text.empty() || text.size() > 9 || !all_digits(text))
    return std::nullopt;
  uint32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

char read_letter(const s_nmea_sentence& s, unsigned field) {
  // An empty or longer field gives 0, so any comparison with a letter fails.
  return (s.has_value(field) && s.field(field).length == 1) ? s.field(field).text[0] : 0;
}

std::optional<double> nmea_to_degrees(double raw, double limit) {
  // Example: 4916.45 gives degrees 49 and minutes 16.45, so about 49.274; for -4916.45 trunc gives
  // -49 and minutes -16.45, keeping the sign on both.
  const double degrees = std::trunc(raw / 100);
  const double minutes = raw - 100 * degrees;
  // The negated comparison also refuses NaN minutes.
  if (!std::isfinite(degrees) || !(std::fabs(minutes) < 60))
    return std::nullopt;
  const double result = degrees + minutes / 60;
  if (!(std::fabs(result) <= limit))
    return std::nullopt;
  return result;
}

std::optional<s_nmea_triple> read_clock(const s_nmea_sentence& s, unsigned field) {
  const std::string_view text = s.field_text(field);
  const auto t = six_digits(text);
  // Decimal seconds may follow after a point.
  if (!t || (text.size() > 6 && (text[6] != '.' || !all_digits(text.substr(7)))))
    return std::nullopt;
  // Seconds up to 60 let a leap second through.
  if (t->high >= 24 || t->middle >= 60 || t->low >= 61)
    return std::nullopt;
  return t;
}

std::optional<s_nmea_triple> read_calendar(const s_nmea_sentence& s, unsigned field) {
  const std::string_view text = s.field_text(field);
  const auto d = six_digits(text);
  // Unlike read_clock, nothing may follow the six digits.
  if (!d || text.size() != 6 || d->high < 1 || d->high > 31 || d->middle < 1 || d->middle > 12)
    return std::nullopt;
  return d;
}

} // namespace s_core::s_nmea
