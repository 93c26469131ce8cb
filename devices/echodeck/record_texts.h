#pragma once
#include <cstdint>
#include <string>

#include "devices/recorder/format/record_layout.h"

// The texts the file chooser shows of a record file, from its header.
namespace s_core::s_devices {

// "DD-MM-YYYY" of the start.
std::wstring record_date_text(const s_recorder::s_file_header& h);
// "hh:mm:ss" of the start and of the stop.
std::wstring record_start_text(const s_recorder::s_file_header& h);
std::wstring record_stop_text(const s_recorder::s_file_header& h);
// Whether the header's date is a day of the calendar, and its start a time
// of the day (and so its stop, 00:00:00 in a file left unfinished).
bool record_date_valid(const s_recorder::s_file_header& h);
bool record_start_valid(const s_recorder::s_file_header& h);
bool record_stop_valid(const s_recorder::s_file_header& h);
// Whether the header holds the time its writer finished the file, as a time
// of the day: a file left unfinished has none (and no end block, unless
// marks were written back into it later), its stop time 00:00:00.
bool record_stop_known(const s_recorder::s_file_header& h);
// Whether the stop time lies before the start time of the day.
bool record_stop_before_start(const s_recorder::s_file_header& h);
// Seconds, and "hh:mm:ss", from start to stop, across midnight when the
// stop is earlier.
int record_duration_seconds(const s_recorder::s_file_header& h);
std::wstring record_duration_text(const s_recorder::s_file_header& h);
// "hh:mm:ss" between two time stamps (hundredths of a second).
std::wstring record_span_text(uint64_t first, uint64_t last);
// "KVR(x)" with the first character of the group name.
std::wstring record_version_text(const s_recorder::s_file_header& h);
// The four letters of a result code as the log shows them: 'F','S','C','R'.
std::wstring result_code_text(uint32_t code);

} // namespace s_core::s_devices
