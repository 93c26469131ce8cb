#pragma once
#include <cstdint>
#include <optional>

#include "devices/nmea/s_nmea_sentence.h"

// Reading values out of sentence fields, and the arithmetic that turns them
// into ship data. Locale-independent: the decimal separator is always ".".
// A field that is not wholly what it should be counts as not read, so a
// damaged field never yields a part of itself.
namespace s_core::s_nmea {

// A decimal value with the precision it was written with; all zero when the
// field is missing, empty or not wholly a finite decimal number (blanks and a
// "+" may stand before it).
struct s_nmea_number {
  bool read = false;
  double value = 0;
  uint8_t integer_digits = 0;
  uint8_t fraction_digits = 0;
};

s_nmea_number read_number(const s_nmea_sentence& s, unsigned field);

// A field of decimal digits only (at most nine); empty otherwise.
std::optional<uint32_t> read_unsigned(const s_nmea_sentence& s, unsigned field);

// The character of a one-character field (a hemisphere, a unit), else 0.
char read_letter(const s_nmea_sentence& s, unsigned field);

// Degrees from the NMEA form degrees * 100 + minutes; the sign carries through
// to the minutes. Empty when the minutes are 60 or more or the degrees lie
// beyond +-`limit` (90 for a latitude, 180 for a longitude).
std::optional<double> nmea_to_degrees(double raw, double limit);

// A time hhmmss or a date ddmmyy cut into its three two-digit groups.
struct s_nmea_triple {
  uint8_t high = 0;
  uint8_t middle = 0;
  uint8_t low = 0;
};

// hhmmss with any decimal seconds cut off; empty unless the field is six
// digits (then optionally a point and digits) with hh < 24, mm < 60, ss < 61.
std::optional<s_nmea_triple> read_clock(const s_nmea_sentence& s, unsigned field);

// ddmmyy; empty unless the field is six digits with a day of 1 to 31 and a
// month of 1 to 12.
std::optional<s_nmea_triple> read_calendar(const s_nmea_sentence& s, unsigned field);

} // namespace s_core::s_nmea
