#pragma once
#include "devices/nmea/s_nmea_sentence.h"
#include "shared/s_data_navigation.h"

// Ship data out of parsed sentences. Each function fills a fresh payload and
// answers whether it is to be published: false for a formatter outside its
// row and for values that fail the row's publication condition.
namespace s_core::s_nmea {

// "RMC", "GNS", "GGA", "GLL": both coordinates non-zero.
bool decode_position(const s_nmea_sentence& s, s_data::s_position_struct& p);
// "RMC", "GNS", "GGA", "GLL", "ZDA": always (an empty time field gives 00:00:00).
bool decode_time(const s_nmea_sentence& s, s_data::s_time_struct& p);
// "RMC", "ZDA": day, month and year all non-zero.
bool decode_date(const s_nmea_sentence& s, s_data::s_date_struct& p);
// "VTG" speed over ground in knots: always.
bool decode_speed(const s_nmea_sentence& s, s_data::s_speed_struct& p);
// "VTG" course over ground, degrees true: always.
bool decode_heading(const s_nmea_sentence& s, s_data::s_heading_struct& p);
// "MTW": a temperature other than exactly 0.
bool decode_water_temperature(const s_nmea_sentence& s, s_data::s_temperature_struct& p);

} // namespace s_core::s_nmea
