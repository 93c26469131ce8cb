#pragma once
#include <cstdint>

// What ship data can be, for every input that takes it (the NMEA sentences,
// a tape's navigation block): a value outside is refused, never shown.
namespace s_core::s_data {

// Bounds included; a value that is not a number lies outside.
struct s_value_range {
  double lowest;
  double highest;
  bool holds(double v) const { return v >= lowest && v <= highest; }
};

// Degrees, south and west negative.
inline constexpr s_value_range latitude_range{-90, 90};
inline constexpr s_value_range longitude_range{-180, 180};
// Knots: no vessel is faster.
inline constexpr s_value_range speed_range{0, 100};
// Degrees true; some receivers write north as 360.
inline constexpr s_value_range course_range{0, 360};
// Degrees Celsius: sea water freezes near -2, no sea is warmer than 40.
inline constexpr s_value_range water_temperature_range{-5, 45};
// Metres of water: no sea is deeper than 11 km.
inline constexpr s_value_range depth_range{0, 11000};

// A time of day; a second of 60 is a leap second.
constexpr bool is_clock_time(unsigned hour, unsigned minute, unsigned second) {
  return hour < 24 && minute < 60 && second <= 60;
}

// A day that exists in its month of a year of the century (00 to 99, every
// fourth a leap year, as from 2000 to 2099).
constexpr bool is_calendar_date(unsigned day, unsigned month, unsigned year_of_century) {
  constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || year_of_century > 99 || day < 1)
    return false;
  const bool leap = month == 2 && year_of_century % 4 == 0;
  return day <= days[month - 1] + (leap ? 1u : 0u);
}

} // namespace s_core::s_data
