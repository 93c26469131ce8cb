/*
 * Limits the rate of one outside-input warning: occurred decides whether the caller logs an
 * occurrence in full or it is only counted, and a later occurrence or flush logs the count once
 * period_ms has passed since the last line.
 */
#include "devices/nmea/s_input_warning.h"

#include "shared/s_logger.h"

namespace s_core::s_nmea {

using namespace s_core::s_logger;

bool s_input_warning::occurred(uint64_t now_ms, const std::wstring& source) {
  std::lock_guard<std::mutex> hold(m_lock);
  const bool quiet = now_ms - m_last_line_ms >= period_ms;
  // Example: an occurrence at 0 s is logged in full; those at 10 s and 61 s are counted, and the
  // 61 s one logs the count 2.
  if (!m_seen || (m_count == 0 && quiet)) {
    m_seen = true;
    m_last_line_ms = now_ms;
    return true;
  }
  ++m_count;
  if (quiet)
    log_count(now_ms, source);
  return false;
}

void s_input_warning::flush(uint64_t now_ms, const std::wstring& source) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_count != 0 && now_ms - m_last_line_ms >= period_ms)
    log_count(now_ms, source);
}

void s_input_warning::log_count(uint64_t now_ms, const std::wstring& source) {
  log_f(m_count_format, L"", 0, WARNING, source.c_str(), m_count);
  m_count = 0;
  m_last_line_ms = now_ms;
}

} // namespace s_core::s_nmea
