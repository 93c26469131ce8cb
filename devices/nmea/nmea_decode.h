#pragma once
#include "devices/nmea/s_nmea_sentence.h"
#include "shared/s_data_navigation.h"
#include "shared/ship_data_ranges.h"

// Ship data out of parsed sentences. Each function reads the formatters its
// sensor's list in nmea_groups.h names, fills a fresh payload and answers
// whether it is to be published: nothing for a formatter outside the list, for
// a fix the receiver itself marks invalid and for values that are missing or
// damaged, which count as not received; refused for a value outside what its
// quantity can be, which counts as not received and is worth a warning.
namespace s_core::s_nmea {

// What a decoder made of a sentence.
class s_decoded {
public:
  static s_decoded nothing() { return s_decoded(false, nullptr); }
  static s_decoded value() { return s_decoded(true, nullptr); }
  // `quantity` names what was out of range ("water temperature"), for the log.
  static s_decoded refused(const wchar_t* quantity) { return s_decoded(false, quantity); }

  // Whether the payload is to be published.
  explicit operator bool() const { return m_value; }
  // The quantity out of range, or null.
  const wchar_t* refused_quantity() const { return m_refused; }

private:
  s_decoded(bool value, const wchar_t* refused) : m_value(value), m_refused(refused) {}
  bool m_value;
  const wchar_t* m_refused;
};

// `position_formatters`: both coordinates non-zero; never from RMC or GLL
// with status "V", GGA with fix quality 0 or GNS whose every system reports
// no fix ("N"); refused beyond 90 and 180 degrees or with minutes of 60 or
// more.
s_decoded decode_position(const s_nmea_sentence& s, s_data::s_position_struct& p);
// `time_formatters`: a time field of hhmmss within the day.
s_decoded decode_time(const s_nmea_sentence& s, s_data::s_time_struct& p);
// `date_formatters`: day 1-31, month 1-12 and a non-zero two-digit year; never
// from an RMC with status "V".
s_decoded decode_date(const s_nmea_sentence& s, s_data::s_date_struct& p);
// `vtg_formatters`: speed over ground in knots, when the field holds a number
// and the mode is not "N" (no fix); refused outside speed_range.
s_decoded decode_speed(const s_nmea_sentence& s, s_data::s_speed_struct& p);
// `vtg_formatters`: course over ground, degrees true: likewise, refused
// outside course_range.
s_decoded decode_heading(const s_nmea_sentence& s, s_data::s_heading_struct& p);
// `mtw_formatters`: the temperature in its field (0.0 is a reading, an empty
// field none); refused outside water_temperature_range.
s_decoded decode_water_temperature(const s_nmea_sentence& s, s_data::s_temperature_struct& p);

// What each quantity can be: the ranges every input of ship data keeps.
using s_nmea_range = s_data::s_value_range;
using s_data::course_range;
using s_data::depth_range;
using s_data::speed_range;
using s_data::water_temperature_range;

// The quantities of one sentence that lie outside what they can be, each
// once, in the order of the decoders above, then the depth of a DBT, DBK or
// DBS (feet, metres and fathoms). A sentence with any of them is
// refused whole: it gives none of its values and is not passed on.
struct s_refusals {
  static constexpr unsigned most = 8;
  const wchar_t* quantities[most] = {};
  unsigned count = 0;
  bool any() const { return count != 0; }
};
s_refusals refused_quantities(const s_nmea_sentence& s);

// What of an RMC the station does not read from it lies outside what it can
// be (speed, course, date), or null: such a sentence is not passed on.
const wchar_t* rmc_relay_refusal(const s_nmea_sentence& s);

// Whether a sentence of a formatter the decoders read gives none of their
// values (its fields empty or unreadable): nothing to pass on.
bool carries_no_value(const s_nmea_sentence& s);

} // namespace s_core::s_nmea
