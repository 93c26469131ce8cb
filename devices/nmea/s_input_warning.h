#pragma once
#include <cstdint>
#include <mutex>
#include <string>

namespace s_core::s_nmea {

// A warning that outside input causes (a noisy line, a peer's packets): the
// first occurrence is for the caller to log in full, later ones are counted
// and logged as one line at most once a minute, so a bad source can never
// flood the log while an installer still sees how often it happens. Time is
// the owner's (its housekeeping ticks). Safe to call from several threads.
//
// Lock order: the warning's lock, then the logger's.
class s_input_warning {
public:
  static constexpr uint64_t period_ms = 60000;

  // `count_format` takes the source (%s, wide) and the count (%u).
  explicit s_input_warning(const wchar_t* count_format) : m_count_format(count_format) {}

  // Notes one occurrence at `now_ms`; true when the caller is to log it in
  // full: the first one, and the first after a minute without any.
  bool occurred(uint64_t now_ms, const std::wstring& source);

  // Logs the count gathered since the last line once a minute has passed.
  void flush(uint64_t now_ms, const std::wstring& source);

private:
  void log_count(uint64_t now_ms, const std::wstring& source); // with m_lock held

  const wchar_t* const m_count_format;
  std::mutex m_lock;
  bool m_seen = false;
  uint64_t m_last_line_ms = 0;
  uint32_t m_count = 0; // occurrences not yet logged
};

} // namespace s_core::s_nmea
