#pragma once
#include <cstdint>
#include <optional>

#include "devices/nmea/s_nmea_sentence.h"

// Reading values out of sentence fields, and the arithmetic that turns them
// into ship data. Locale-independent: the decimal separator is always ".".
namespace s_core::s_nmea {

// A decimal value with the precision it was written with; all zero when the
// field is missing, empty or not a finite number.
struct s_nmea_number {
  double value = 0;
  uint8_t integer_digits = 0;
  uint8_t fraction_digits = 0;
};

s_nmea_number read_number(const s_nmea_sentence& s, unsigned field);

// The leading integer of a field ("123519.00" gives 123519); 0 when the field
// is missing, empty or not a number.
int64_t read_integer(const s_nmea_sentence& s, unsigned field);

// The character of a one-character field (a hemisphere, a unit), else 0.
char read_letter(const s_nmea_sentence& s, unsigned field);

// Degrees from the NMEA form degrees * 100 + minutes; the sign carries through
// to the minutes. Empty when the degrees do not fit a signed 16-bit number.
std::optional<double> nmea_to_degrees(double raw);

// hhmmss or ddmmyy cut into its three two-digit groups, each kept as a byte.
struct s_nmea_triple {
  uint8_t high = 0;
  uint8_t middle = 0;
  uint8_t low = 0;
};

s_nmea_triple split_triple(int64_t value);

} // namespace s_core::s_nmea
