#pragma once
#include <cstdint>
#include <string>

#include "devices/pingnode/ms_clock.h"
#include "shared/s_logger.h"

namespace s_core::s_devices {

// One log line that outside input causes (a datagram, a sentence, a frame):
// written the first time, then at most once a minute, a later line saying how
// many occurrences it stands for ("... (250 times since the last line)"). A
// stray sender on the LAN then costs a line a minute, not one per datagram.
// The text of each line stays the caller's own.
//
// Not synchronised: its owner calls it under its own lock or from one thread.
class s_input_log_limiter {
public:
  static constexpr uint64_t interval_ms = 60000;

  explicit s_input_log_limiter(const i_ms_clock& clock = monotonic_ms_clock()) : m_clock(clock) {}

  // One occurrence, formatted as s_logger::log_f formats.
  void log_f(s_logger::e_log_levels level, const wchar_t* format, ...);
  void log_s(s_logger::e_log_levels level, const wchar_t* text);

  // Once the interval since the last line is over, writes the count of the
  // occurrences left out meanwhile. Owners with a periodic tick call it, so
  // that a burst that has ended is still counted.
  void flush();

  unsigned left_out() const { return m_left_out; }

private:
  // What becomes of an occurrence: written now, left out with its text kept
  // for the count line, or only counted (then its text is never formatted).
  enum class e_turn : uint8_t { write, keep, count };

  e_turn turn() const;
  void take(e_turn turn, s_logger::e_log_levels level, const std::wstring& text);
  void write(const std::wstring& text, unsigned times);

  const i_ms_clock& m_clock;
  bool m_written = false;
  uint64_t m_written_at = 0;
  unsigned m_left_out = 0;
  s_logger::e_log_levels m_level = s_logger::INFO;
  std::wstring m_left_out_text; // the first occurrence left out since the last line
};

} // namespace s_core::s_devices
