#pragma once
#include <string>

#include "shared/s_nmea_group.h"
#include "shared/s_variant.h"

namespace s_core::s_nmea {

// The sentence groups the NMEA device reads and writes, in the order the
// configuration utility shows them; null-terminated.
extern const s_nmea_group* const nmea_groups[];

// Whether the input group `group` (a sensor id of the device's
// configuration) lists `formatter`: what its sensor can read.
bool nmea_input_group_has(const std::wstring& group, const std::wstring& formatter);

// The tuner's query: for "groups", a borrowed block the size of a pointer
// holding the table's address; any other name answers false and leaves the
// value untouched.
bool query_nmea_groups(const wchar_t* name, s_variant* value);

} // namespace s_core::s_nmea
