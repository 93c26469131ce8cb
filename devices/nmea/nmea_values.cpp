#include "devices/nmea/nmea_values.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace s_core::s_nmea {

namespace {

// Blanks and a "+" may stand before the number.
std::string_view number_start(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  return text;
}

} // namespace

s_nmea_number read_number(const s_nmea_sentence& s, unsigned field) {
  s_nmea_number n;
  const std::string_view text = number_start(s.field_text(field));
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr == text.data() || !std::isfinite(value))
    return n;
  n.value = value;
  n.integer_digits = s.field(field).integer_digits;
  n.fraction_digits = s.field(field).fraction_digits;
  return n;
}

int64_t read_integer(const s_nmea_sentence& s, unsigned field) {
  const std::string_view text = number_start(s.field_text(field));
  int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return (text.empty() || ec != std::errc()) ? 0 : value;
}

char read_letter(const s_nmea_sentence& s, unsigned field) {
  return (s.has_value(field) && s.field(field).length == 1) ? s.field(field).text[0] : 0;
}

std::optional<double> nmea_to_degrees(double raw) {
  const double degrees = std::trunc(raw / 100);
  if (!std::isfinite(degrees) || degrees < INT16_MIN || degrees > INT16_MAX)
    return std::nullopt;
  return degrees + (raw - 100 * degrees) / 60;
}

s_nmea_triple split_triple(int64_t value) {
  return {static_cast<uint8_t>(value / 10000), static_cast<uint8_t>(value % 10000 / 100),
          static_cast<uint8_t>(value % 100)};
}

} // namespace s_core::s_nmea
