/*
 * Turns a record file's header fields into the texts the file chooser shows, and checks whether
 * its date and times are real ones. Times become seconds of the day so they can be compared and a
 * duration taken across midnight. A span of time stamps in hundredths of a second is shown in the
 * same "hh:mm:ss" form.
 */
#include "devices/echodeck/record_texts.h"

#include "platform/wformat.h"

namespace s_core::s_devices {

namespace {

constexpr size_t text_limit = 63;
constexpr int seconds_a_day = 86400;

// Hours are not wrapped at 24: 90061 seconds gives "25:01:01".
std::wstring clock_text(int seconds) {
  return s_platform::format_wide(text_limit, L"%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                                 seconds % 60);
}

int seconds_of(uint8_t hour, uint8_t minute, uint8_t second) {
  return hour * 3600 + minute * 60 + second;
}

// The fields are unsigned, so only the upper bounds need checking.
bool time_of_day(uint8_t hour, uint8_t minute, uint8_t second) {
  return hour < 24 && minute < 60 && second < 60;
}

} // namespace

std::wstring record_date_text(const s_recorder::s_file_header& h) {
  return s_platform::format_wide(text_limit, L"%02d-%02d-%02d", int(h.day), int(h.month), int(h.year));
}

std::wstring record_start_text(const s_recorder::s_file_header& h) {
  return s_platform::format_wide(text_limit, L"%02d:%02d:%02d", int(h.start_hour), int(h.start_minute),
                                 int(h.start_second));
}

std::wstring record_stop_text(const s_recorder::s_file_header& h) {
  return s_platform::format_wide(text_limit, L"%02d:%02d:%02d", int(h.stop_hour), int(h.stop_minute),
                                 int(h.stop_second));
}

bool record_date_valid(const s_recorder::s_file_header& h) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Refusing months outside 1..12 here keeps the days[] index in range.
  if (h.year == 0 || h.year > 9999 || h.month < 1 || h.month > 12 || h.day < 1)
    return false;
  // Gregorian rule: 2000 is a leap year and 1900 is not, so 29-02-1900 is refused.
  const bool leap = (h.year % 4 == 0 && h.year % 100 != 0) || h.year % 400 == 0;
  return h.day <= days[h.month - 1] + (h.month == 2 && leap ? 1 : 0);
}

bool record_start_valid(const s_recorder::s_file_header& h) {
  return time_of_day(h.start_hour, h.start_minute, h.start_second);
}

bool record_stop_valid(const s_recorder::s_file_header& h) {
  return time_of_day(h.stop_hour, h.stop_minute, h.stop_second);
}

bool record_stop_known(const s_recorder::s_file_header& h) {
  // A stop of exactly 00:00:00 counts as unknown, and so does an end_offset of 0.
  return h.end_offset != 0 && seconds_of(h.stop_hour, h.stop_minute, h.stop_second) != 0 &&
         record_stop_valid(h);
}

bool record_stop_before_start(const s_recorder::s_file_header& h) {
  return seconds_of(h.stop_hour, h.stop_minute, h.stop_second) <
         seconds_of(h.start_hour, h.start_minute, h.start_second);
}

int record_duration_seconds(const s_recorder::s_file_header& h) {
  const int start = seconds_of(h.start_hour, h.start_minute, h.start_second);
  const int stop = seconds_of(h.stop_hour, h.stop_minute, h.stop_second);
  // Start 23:00:00 (82800) and stop 01:00:00 (3600) give 3600 - 82800 + 86400 = 7200 seconds.
  return stop >= start ? stop - start : stop - start + seconds_a_day;
}

std::wstring record_duration_text(const s_recorder::s_file_header& h) {
  return clock_text(record_duration_seconds(h));
}

std::wstring record_span_text(uint64_t first, uint64_t last) {
  // Hundredths are cut to whole seconds: a difference of 12345 gives 123 s, "00:02:03"; a last at
  // or before first gives "00:00:00".
  return clock_text(last > first ? int((last - first) / 100) : 0);
}

std::wstring record_version_text(const s_recorder::s_file_header& h) {
  const wchar_t first = wchar_t(s_recorder::get_u16(h.name.data()));
  return s_platform::format_wide(text_limit, L"KVR(%c)", first);
}

std::wstring result_code_text(uint32_t code) {
  // The bytes are taken from the highest down.
  return s_platform::format_wide(text_limit, L"'%c','%c','%c','%c'", wchar_t((code >> 24) & 0xFF),
                                 wchar_t((code >> 16) & 0xFF), wchar_t((code >> 8) & 0xFF),
                                 wchar_t(code & 0xFF));
}

} // namespace s_core::s_devices
