#include "devices/nmea/nmea_decode.h"

#include <string_view>

#include "devices/nmea/nmea_values.h"

namespace s_core::s_nmea {

namespace {

// Index of the sentence's formatter in `names`, or -1.
template <size_t N> int row_of(const s_nmea_sentence& s, const char* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (s.formatter() == names[i])
      return static_cast<int>(i);
  return -1;
}

template <class Payload> void set_source(const s_nmea_sentence& s, std::string_view formatter, Payload& p) {
  p.formatter.assign(formatter.begin(), formatter.end());
  p.talker = s.talker_wide();
}

// A value from the field, negative unless the hemisphere field is exactly `positive`.
s_nmea_number signed_value(const s_nmea_sentence& s, unsigned value_field, char positive) {
  s_nmea_number n = read_number(s, value_field);
  if (read_letter(s, value_field + 1) != positive)
    n.value = -n.value;
  return n;
}

// RMC and GLL carry a status, "A" valid or "V" void.
bool status_void(const s_nmea_sentence& s, unsigned field) {
  return read_letter(s, field) == 'V';
}

// GNS carries one mode letter per satellite system; "N" is no fix.
bool no_system_fixed(const s_nmea_sentence& s, unsigned field) {
  const std::string_view modes = s.field_text(field);
  return !modes.empty() && modes.find_first_not_of('N') == std::string_view::npos;
}

// Whether the receiver itself marks the fix of this position row invalid.
bool fix_invalid(const s_nmea_sentence& s, int row) {
  switch (row) {
  case 0: return status_void(s, 1);        // RMC
  case 1: return no_system_fixed(s, 5);    // GNS
  case 2: return read_letter(s, 5) == '0'; // GGA fix quality
  default: return status_void(s, 5);       // GLL
  }
}

// VTG of NMEA 2.3 and later ends in a mode; "N" is no fix.
bool vtg_without_fix(const s_nmea_sentence& s) {
  return read_letter(s, 8) == 'N';
}

} // namespace

bool decode_position(const s_nmea_sentence& s, s_data::s_position_struct& p) {
  static const char* const names[] = {"RMC", "GNS", "GGA", "GLL"};
  static const unsigned latitude_field[] = {2, 1, 1, 0}; // longitude two fields later
  const int row = row_of(s, names);
  if (row < 0)
    return false;
  set_source(s, names[row], p);
  const s_nmea_number latitude = signed_value(s, latitude_field[row], 'N');
  const s_nmea_number longitude = signed_value(s, latitude_field[row] + 2, 'E');
  p.latitude_digits_before = latitude.integer_digits;
  p.latitude_digits_after = latitude.fraction_digits;
  p.longitude_digits_before = longitude.integer_digits;
  p.longitude_digits_after = longitude.fraction_digits;
  if (latitude.value == 0 || longitude.value == 0 || fix_invalid(s, row))
    return false;
  const auto lat = nmea_to_degrees(latitude.value, 90);
  const auto lon = nmea_to_degrees(longitude.value, 180);
  if (!lat || !lon)
    return false;
  p.latitude = *lat;
  p.longitude = *lon;
  return true;
}

bool decode_time(const s_nmea_sentence& s, s_data::s_time_struct& p) {
  static const char* const names[] = {"RMC", "GNS", "GGA", "GLL", "ZDA"};
  static const unsigned time_field[] = {0, 0, 0, 4, 0};
  const int row = row_of(s, names);
  if (row < 0)
    return false;
  set_source(s, names[row], p);
  const auto t = read_clock(s, time_field[row]);
  if (!t)
    return false;
  p.hour = t->high;
  p.minute = t->middle;
  p.second = t->low;
  return true;
}

bool decode_date(const s_nmea_sentence& s, s_data::s_date_struct& p) {
  static const char* const names[] = {"RMC", "ZDA"};
  const int row = row_of(s, names);
  if (row < 0)
    return false;
  set_source(s, names[row], p);
  if (row == 0) {
    const auto d = read_calendar(s, 8);
    if (!d || status_void(s, 1))
      return false;
    p.day = d->high;
    p.month = d->middle;
    p.year = d->low;
  } else {
    const auto day = read_unsigned(s, 1);
    const auto month = read_unsigned(s, 2);
    const auto year = read_unsigned(s, 3);
    if (!day || !month || !year || *day > 31 || *month > 12)
      return false;
    p.day = static_cast<uint8_t>(*day);
    p.month = static_cast<uint8_t>(*month);
    p.year = static_cast<uint8_t>(*year % 100);
  }
  return p.day != 0 && p.month != 0 && p.year != 0;
}

bool decode_speed(const s_nmea_sentence& s, s_data::s_speed_struct& p) {
  static const char* const names[] = {"VTG"};
  if (row_of(s, names) < 0)
    return false;
  set_source(s, names[0], p);
  const s_nmea_number n = read_number(s, 4);
  p.speed = n.value;
  p.digits_before = n.integer_digits;
  p.digits_after = n.fraction_digits;
  return n.read && !vtg_without_fix(s);
}

bool decode_heading(const s_nmea_sentence& s, s_data::s_heading_struct& p) {
  static const char* const names[] = {"VTG"};
  if (row_of(s, names) < 0)
    return false;
  set_source(s, names[0], p);
  const s_nmea_number n = read_number(s, 0);
  p.course = n.value;
  p.digits_before = n.integer_digits;
  p.digits_after = n.fraction_digits;
  return n.read && !vtg_without_fix(s);
}

bool decode_water_temperature(const s_nmea_sentence& s, s_data::s_temperature_struct& p) {
  static const char* const names[] = {"MTW"};
  if (row_of(s, names) < 0)
    return false;
  set_source(s, names[0], p);
  const s_nmea_number n = read_number(s, 0);
  p.temperature = n.value;
  p.digits_before = n.integer_digits;
  p.digits_after = n.fraction_digits;
  return n.value != 0;
}

} // namespace s_core::s_nmea
