#pragma once
#include "devices/nmea/s_nmea_sentence.h"
#include "shared/s_data_navigation.h"

// Ship data out of parsed sentences. Each function reads the formatters its
// sensor's list in nmea_groups.h names, fills a fresh payload and answers
// whether it is to be published: false for a formatter outside the list, for a
// fix the receiver itself marks invalid, and for values that are missing,
// damaged or out of range, which count as not received.
namespace s_core::s_nmea {

// `position_formatters`: both coordinates non-zero, within 90 and 180
// degrees with minutes below 60; never from RMC or GLL with status "V", GGA
// with fix quality 0 or GNS whose every system reports no fix ("N").
bool decode_position(const s_nmea_sentence& s, s_data::s_position_struct& p);
// `time_formatters`: a time field of hhmmss within the day.
bool decode_time(const s_nmea_sentence& s, s_data::s_time_struct& p);
// `date_formatters`: day 1-31, month 1-12 and a non-zero two-digit year; never
// from an RMC with status "V".
bool decode_date(const s_nmea_sentence& s, s_data::s_date_struct& p);
// `vtg_formatters`: speed over ground in knots, when the field holds a number
// and the mode is not "N" (no fix).
bool decode_speed(const s_nmea_sentence& s, s_data::s_speed_struct& p);
// `vtg_formatters`: course over ground, degrees true: likewise.
bool decode_heading(const s_nmea_sentence& s, s_data::s_heading_struct& p);
// `mtw_formatters`: a temperature other than exactly 0.
bool decode_water_temperature(const s_nmea_sentence& s, s_data::s_temperature_struct& p);

} // namespace s_core::s_nmea
