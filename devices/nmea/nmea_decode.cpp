#include "devices/nmea/nmea_decode.h"

#include <algorithm>
#include <string_view>

#include "devices/nmea/nmea_groups.h"
#include "devices/nmea/nmea_values.h"

namespace s_core::s_nmea {

namespace {

// Index of the sentence's formatter in a sensor's null-terminated list, or -1.
int row_of(const s_nmea_sentence& s, const wchar_t* const* names) {
  for (int i = 0; names[i]; ++i)
    if (s.is_formatter(names[i]))
      return i;
  return -1;
}

// A decoder's table holds one entry per formatter of its list.
template <class T, size_t Rows, size_t Names>
constexpr bool one_per_formatter(const T (&)[Rows], const wchar_t* const (&)[Names]) {
  return Rows + 1 == Names;
}

template <class Payload> void set_source(const s_nmea_sentence& s, const wchar_t* formatter, Payload& p) {
  p.formatter = formatter;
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

// Whether the receiver itself marks the fix of a position sentence invalid,
// per formatter of the position list.
using fix_check = bool (*)(const s_nmea_sentence&);
constexpr fix_check fix_invalid[] = {
    [](const s_nmea_sentence& s) { return status_void(s, 1); },        // RMC
    [](const s_nmea_sentence& s) { return no_system_fixed(s, 5); },    // GNS
    [](const s_nmea_sentence& s) { return read_letter(s, 5) == '0'; }, // GGA fix quality
    [](const s_nmea_sentence& s) { return status_void(s, 5); },        // GLL
};
static_assert(one_per_formatter(fix_invalid, position_formatters));

// The date of RMC: ddmmyy, void with the fix.
bool rmc_date(const s_nmea_sentence& s, s_data::s_date_struct& p) {
  const auto d = read_calendar(s, 8);
  if (!d || status_void(s, 1) || d->high > 31 || d->middle > 12)
    return false;
  p.day = d->high;
  p.month = d->middle;
  p.year = d->low;
  return true;
}

// The date of ZDA: day, month and four-digit year in fields of their own.
bool zda_date(const s_nmea_sentence& s, s_data::s_date_struct& p) {
  const auto day = read_unsigned(s, 1);
  const auto month = read_unsigned(s, 2);
  const auto year = read_unsigned(s, 3);
  if (!day || !month || !year || *day > 31 || *month > 12)
    return false;
  p.day = static_cast<uint8_t>(*day);
  p.month = static_cast<uint8_t>(*month);
  p.year = static_cast<uint8_t>(*year % 100);
  return true;
}

// Per formatter of the date list.
using date_reader = bool (*)(const s_nmea_sentence&, s_data::s_date_struct&);
constexpr date_reader read_date[] = {rmc_date, zda_date};
static_assert(one_per_formatter(read_date, date_formatters));

// VTG of NMEA 2.3 and later ends in a mode; "N" is no fix.
bool vtg_without_fix(const s_nmea_sentence& s) {
  return read_letter(s, 8) == 'N';
}

// A number read from a sentence that counts (`valid`): published within its
// range, refused outside it.
s_decoded checked(const s_nmea_number& n, bool valid, const s_nmea_range& range, const wchar_t* quantity) {
  if (!n.read || !valid)
    return s_decoded::nothing();
  return range.holds(n.value) ? s_decoded::value() : s_decoded::refused(quantity);
}

// The depth sentences: feet, metres and fathoms in fields 0, 2 and 4; any
// one out of range refuses the sentence.
const wchar_t* depth_sentence_refusal(const s_nmea_sentence& s) {
  static constexpr const wchar_t* depth_formatters[] = {L"DBT", L"DBK", L"DBS", nullptr};
  static constexpr double metres_per_unit[] = {0.3048, 1, 1.8288};
  if (row_of(s, depth_formatters) < 0)
    return nullptr;
  for (unsigned unit = 0; unit < 3; ++unit) {
    const s_nmea_number n = read_number(s, 2 * unit);
    if (n.read && !depth_range.holds(n.value * metres_per_unit[unit]))
      return L"depth";
  }
  return nullptr;
}

} // namespace

// RMC also carries speed and course over ground, and a date, which the
// station takes from other sentences: a plotter that reads them from a relayed
// RMC must not be given what the station would refuse.
const wchar_t* rmc_relay_refusal(const s_nmea_sentence& s) {
  if (!s.is_formatter(L"RMC"))
    return nullptr;
  if (const s_nmea_number speed = read_number(s, 6); speed.read && !speed_range.holds(speed.value))
    return L"speed";
  if (const s_nmea_number course = read_number(s, 7); course.read && !course_range.holds(course.value))
    return L"course";
  if (!s.field_text(8).empty()) {
    const auto d = read_calendar(s, 8);
    if (!d || d->high == 0 || d->high > 31 || d->middle == 0 || d->middle > 12)
      return L"date";
  }
  return nullptr;
}

bool carries_no_value(const s_nmea_sentence& s) {
  static constexpr const wchar_t* depth_formatters[] = {L"DBT", L"DBK", L"DBS", nullptr};
  const bool read_here = row_of(s, time_formatters) >= 0 || row_of(s, vtg_formatters) >= 0 ||
                         row_of(s, mtw_formatters) >= 0 || row_of(s, depth_formatters) >= 0;
  if (!read_here)
    return false;
  s_data::s_position_struct position;
  s_data::s_time_struct time;
  s_data::s_date_struct date;
  s_data::s_speed_struct speed;
  s_data::s_heading_struct heading;
  s_data::s_temperature_struct temperature;
  if (decode_position(s, position) || decode_time(s, time) || decode_date(s, date) ||
      decode_speed(s, speed) || decode_heading(s, heading) || decode_water_temperature(s, temperature))
    return false;
  if (row_of(s, depth_formatters) < 0)
    return true;
  for (unsigned unit = 0; unit < 3; ++unit)
    if (read_number(s, 2 * unit).read)
      return false;
  return true;
}

s_refusals refused_quantities(const s_nmea_sentence& s) {
  s_refusals out;
  const auto note = [&out](const wchar_t* quantity) {
    if (quantity && out.count < s_refusals::most &&
        std::find(out.quantities, out.quantities + out.count, quantity) == out.quantities + out.count)
      out.quantities[out.count++] = quantity;
  };
  s_data::s_position_struct position;
  note(decode_position(s, position).refused_quantity());
  s_data::s_speed_struct speed;
  note(decode_speed(s, speed).refused_quantity());
  s_data::s_heading_struct heading;
  note(decode_heading(s, heading).refused_quantity());
  s_data::s_temperature_struct temperature;
  note(decode_water_temperature(s, temperature).refused_quantity());
  note(depth_sentence_refusal(s));
  return out;
}

s_decoded decode_position(const s_nmea_sentence& s, s_data::s_position_struct& p) {
  static constexpr unsigned latitude_field[] = {2, 1, 1, 0}; // longitude two fields later
  static_assert(one_per_formatter(latitude_field, position_formatters));
  const int row = row_of(s, position_formatters);
  if (row < 0)
    return s_decoded::nothing();
  set_source(s, position_formatters[row], p);
  const s_nmea_number latitude = signed_value(s, latitude_field[row], 'N');
  const s_nmea_number longitude = signed_value(s, latitude_field[row] + 2, 'E');
  p.latitude_digits_before = latitude.integer_digits;
  p.latitude_digits_after = latitude.fraction_digits;
  p.longitude_digits_before = longitude.integer_digits;
  p.longitude_digits_after = longitude.fraction_digits;
  if (latitude.value == 0 || longitude.value == 0 || fix_invalid[row](s))
    return s_decoded::nothing();
  const auto lat = nmea_to_degrees(latitude.value, 90);
  if (!lat)
    return s_decoded::refused(L"latitude");
  const auto lon = nmea_to_degrees(longitude.value, 180);
  if (!lon)
    return s_decoded::refused(L"longitude");
  p.latitude = *lat;
  p.longitude = *lon;
  return s_decoded::value();
}

s_decoded decode_time(const s_nmea_sentence& s, s_data::s_time_struct& p) {
  static constexpr unsigned time_field[] = {0, 0, 0, 4, 0};
  static_assert(one_per_formatter(time_field, time_formatters));
  const int row = row_of(s, time_formatters);
  if (row < 0)
    return s_decoded::nothing();
  set_source(s, time_formatters[row], p);
  const auto t = read_clock(s, time_field[row]);
  if (!t)
    return s_decoded::nothing();
  p.hour = t->high;
  p.minute = t->middle;
  p.second = t->low;
  return s_decoded::value();
}

s_decoded decode_date(const s_nmea_sentence& s, s_data::s_date_struct& p) {
  const int row = row_of(s, date_formatters);
  if (row < 0)
    return s_decoded::nothing();
  set_source(s, date_formatters[row], p);
  const bool read = read_date[row](s, p) && p.day != 0 && p.month != 0 && p.year != 0;
  return read ? s_decoded::value() : s_decoded::nothing();
}

s_decoded decode_speed(const s_nmea_sentence& s, s_data::s_speed_struct& p) {
  if (row_of(s, vtg_formatters) < 0)
    return s_decoded::nothing();
  set_source(s, vtg_formatters[0], p);
  const s_nmea_number n = read_number(s, 4);
  p.speed = n.value;
  p.digits_before = n.integer_digits;
  p.digits_after = n.fraction_digits;
  return checked(n, !vtg_without_fix(s), speed_range, L"speed");
}

s_decoded decode_heading(const s_nmea_sentence& s, s_data::s_heading_struct& p) {
  if (row_of(s, vtg_formatters) < 0)
    return s_decoded::nothing();
  set_source(s, vtg_formatters[0], p);
  const s_nmea_number n = read_number(s, 0);
  p.course = n.value;
  p.digits_before = n.integer_digits;
  p.digits_after = n.fraction_digits;
  return checked(n, !vtg_without_fix(s), course_range, L"course");
}

s_decoded decode_water_temperature(const s_nmea_sentence& s, s_data::s_temperature_struct& p) {
  if (row_of(s, mtw_formatters) < 0)
    return s_decoded::nothing();
  set_source(s, mtw_formatters[0], p);
  const s_nmea_number n = read_number(s, 0);
  p.temperature = n.value;
  p.digits_before = n.integer_digits;
  p.digits_after = n.fraction_digits;
  return checked(n, true, water_temperature_range, L"water temperature");
}

} // namespace s_core::s_nmea
