/*
 * Limits repeated log lines. A message is written when nothing has been written yet or interval_ms
 * has passed since the last write. Otherwise it is held back: the first held text is kept and
 * later ones only add to a count. The next write, flush or close_burst reports the held messages
 * as one line. Every public method takes m_lock; turn, take, write_count and written rely on it
 * being held.
 */
#include "devices/pingnode/input_log_limiter.h"

#include <utility>

#include "platform/wformat.h"

namespace s_core::s_devices {
namespace {

constexpr size_t line_limit = 1023; // the log's own bound on a line

} // namespace

void s_input_log_limiter::set_subject(std::wstring subject) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_subject = std::move(subject);
}

unsigned s_input_log_limiter::left_out() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_left_out;
}

uint64_t s_input_log_limiter::occurrences() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_occurrences;
}

// keep means this message starts a new held burst and its text is saved; count means a burst is
// already held, so only the number grows.
s_input_log_limiter::e_turn s_input_log_limiter::turn() const {
  if (!m_written || m_clock.now_ms() - m_written_at >= interval_ms)
    return e_turn::write;
  return m_left_out == 0 ? e_turn::keep : e_turn::count;
}

void s_input_log_limiter::take(e_turn turn, s_logger::e_log_levels level, const std::wstring& text) {
  m_level = level;
  if (turn == e_turn::write) {
    // When messages were held, the new text replaces theirs and carries the total: three held plus
    // this one gives "(4 times since the last line)".
    if (m_left_out == 0)
      s_logger::log_s(text.c_str(), L"", 0, m_level);
    else
      write_count(text, m_left_out + 1);
    written();
    return;
  }
  // The time of the first held message lets a lone held message state its age when it is written
  // later.
  if (m_left_out == 0)
    m_left_out_at = m_clock.now_ms();
  m_left_out_text = text;
  ++m_left_out;
}

void s_input_log_limiter::log_f(s_logger::e_log_levels level, const wchar_t* format, ...) {
  std::lock_guard<std::mutex> hold(m_lock);
  ++m_occurrences;
  const e_turn t = turn();
  // A counted message is never formatted, so repeats inside the interval cost no vformat call.
  if (t == e_turn::count) {
    ++m_left_out;
    return;
  }
  va_list args;
  va_start(args, format);
  const std::wstring text = s_platform::vformat_wide(line_limit, format, args);
  va_end(args);
  take(t, level, text);
}

void s_input_log_limiter::log_s(s_logger::e_log_levels level, const wchar_t* text) {
  std::lock_guard<std::mutex> hold(m_lock);
  ++m_occurrences;
  const e_turn t = turn();
  if (t == e_turn::count)
    ++m_left_out;
  else
    take(t, level, text ? text : L"");
}

void s_input_log_limiter::flush() {
  std::lock_guard<std::mutex> hold(m_lock);
  // Held messages are only written once the interval has passed, so calling flush often does not
  // break the limit.
  if (m_left_out != 0 && m_clock.now_ms() - m_written_at >= interval_ms) {
    write_count(m_left_out_text, m_left_out);
    written();
  }
}

void s_input_log_limiter::close_burst() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_left_out != 0)
    write_count(m_left_out_text, m_left_out);
  // Clearing m_written lets the first message after a closed burst be written at once.
  m_written = false;
  m_left_out = 0;
  m_left_out_text.clear();
}

void s_input_log_limiter::write_count(const std::wstring& text, unsigned times) {
  // When a count format is set, it receives the subject and the count in place of the held text.
  if (m_count_format)
    s_logger::log_f(m_count_format, L"", 0, m_level, m_subject.c_str(), times);
  else if (times > 1)
    s_logger::log_f(L"%s (%u times since the last line)", L"", 0, m_level, text.c_str(), times);
  else
    // Held back alone and written later: it says how long ago it happened.
    s_logger::log_f(L"%s (%u s before this line)", L"", 0, m_level, text.c_str(),
                    unsigned((m_clock.now_ms() - m_left_out_at) / 1000));
}

void s_input_log_limiter::written() {
  m_written = true;
  m_written_at = m_clock.now_ms();
  m_left_out = 0;
  m_left_out_text.clear();
}

} // namespace s_core::s_devices
