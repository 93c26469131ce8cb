#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "devices/pingnode/ms_clock.h"
#include "shared/s_logger.h"

namespace s_core::s_devices {

// One log line that outside input causes (a datagram, a sentence, a frame):
// written the first time, then at most once a minute, a later line saying how
// many occurrences it stands for. A stray sender on the LAN then costs a line
// a minute, not one per datagram. Each occurrence is the caller's own line;
// the count line is, by default, the text of an occurrence it stands for with
// "(250 times since the last line)" after it, or the owner's own format. A
// single occurrence held back and written by flush() says how long before
// the line it happened: "(34 s before this line)".
//
// Safe to call from several threads (an input thread, the dispatcher and the
// tick that flushes). Lock order: an owner's locks, then the limiter's, then
// the logger's.
class s_input_log_limiter {
public:
  static constexpr uint64_t interval_ms = 60000;

  explicit s_input_log_limiter(const i_ms_clock& clock = monotonic_ms_clock()) : m_clock(clock) {}
  // Count lines read as `count_format` says: its %s is the subject (see
  // set_subject), its %u how many occurrences the line stands for, e.g.
  // "Device '%s': %u more sentences dropped". The format is a constant text.
  explicit s_input_log_limiter(const wchar_t* count_format, const i_ms_clock& clock = monotonic_ms_clock())
      : m_clock(clock), m_count_format(count_format) {}
  s_input_log_limiter(const s_input_log_limiter&) = delete;
  s_input_log_limiter& operator=(const s_input_log_limiter&) = delete;

  // What the count format's %s names; set before the input starts.
  void set_subject(std::wstring subject);

  // One occurrence, formatted as s_logger::log_f formats.
  void log_f(s_logger::e_log_levels level, const wchar_t* format, ...);
  void log_s(s_logger::e_log_levels level, const wchar_t* text);

  // Once the interval since the last line is over, writes the count of the
  // occurrences left out meanwhile. Owners with a periodic tick call it, so
  // that a burst that has ended is still counted.
  void flush();
  // What the occurrences stand for has ended (a connection made at last):
  // the count of those held back is written now, before the owner's line of
  // the end, and the next occurrence, of a new outage, is written at once.
  // For ends that come at a paced rate only: each one lets a line through.
  void close_burst();

  unsigned left_out() const;
  // Every occurrence so far, written or not: an owner tells by it that one
  // came between two moments (a frame lost between two lines).
  uint64_t occurrences() const;

private:
  // What becomes of an occurrence: written now, left out with its text kept
  // for the count line, or only counted (then its text is never formatted).
  enum class e_turn : uint8_t { write, keep, count };

  // With m_lock held.
  e_turn turn() const;
  void take(e_turn turn, s_logger::e_log_levels level, const std::wstring& text);
  // The line that stands for `times` occurrences, `text` one of them.
  void write_count(const std::wstring& text, unsigned times);
  void written(); // a line went out: the next interval starts

  const i_ms_clock& m_clock;
  const wchar_t* const m_count_format = nullptr; // null: the occurrence's text and the count
  mutable std::mutex m_lock;                     // everything below
  std::wstring m_subject;
  bool m_written = false;
  uint64_t m_written_at = 0;
  unsigned m_left_out = 0;
  uint64_t m_occurrences = 0;
  s_logger::e_log_levels m_level = s_logger::INFO;
  std::wstring m_left_out_text; // the first occurrence left out since the last line
  uint64_t m_left_out_at = 0;   // when the first one was left out
};

} // namespace s_core::s_devices
