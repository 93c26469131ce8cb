#pragma once
#include <string>

#include "devices/nmea/nmea_settings.h"
#include "shared/s_nmea_group.h"
#include "shared/s_variant.h"

namespace s_core::s_nmea {

// The formatters each input sensor reads, most common first; null-terminated,
// as the groups hand them out. Its decoder's tables of fields follow the
// order of its list.
inline constexpr const wchar_t* position_formatters[] = {L"RMC", L"GNS", L"GGA", L"GLL", nullptr};
inline constexpr const wchar_t* time_formatters[] = {L"RMC", L"GNS", L"GGA", L"GLL", L"ZDA", nullptr};
inline constexpr const wchar_t* date_formatters[] = {L"RMC", L"ZDA", nullptr};
inline constexpr const wchar_t* vtg_formatters[] = {L"VTG", nullptr};
inline constexpr const wchar_t* mtw_formatters[] = {L"MTW", nullptr};

// The sentence groups the NMEA device reads and writes, in the order the
// configuration utility shows them; null-terminated.
extern const s_nmea_group* const nmea_groups[];

// The input group of a sensor: its name is the sensor's id in the device's
// configuration, its formatters what the sensor decodes.
const s_nmea_group& nmea_input_group(e_nmea_sensor which);

// The sensor whose input group is named `group` (case-sensitive), or
// sensor_count.
e_nmea_sensor nmea_input_sensor(const std::wstring& group);

// Whether the input group `group` (a sensor id of the device's
// configuration) lists `formatter`: what its sensor can read.
bool nmea_input_group_has(const std::wstring& group, const std::wstring& formatter);

// The tuner's query: for "groups", a borrowed block the size of a pointer
// holding the table's address; any other name answers false and leaves the
// value untouched.
bool query_nmea_groups(const wchar_t* name, s_variant* value);

} // namespace s_core::s_nmea
