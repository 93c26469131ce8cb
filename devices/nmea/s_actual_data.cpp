#include "devices/nmea/s_actual_data.h"

namespace s_core::s_nmea {

namespace {

// A run of other formatters this long moves the count to the newcomer.
constexpr uint8_t miss_limit = 20;

} // namespace

void s_actual_data::add(std::string_view formatter) {
  m_list.emplace_back(formatter.substr(0, 4));
}

int s_actual_data::streak(std::string_view p) {
  if (m_current.empty())
    m_current = p;
  if (p == m_current) {
    ++m_run;
    m_miss = 0;
    return m_run;
  }
  if (++m_miss == miss_limit) {
    m_miss = 0;
    m_run = 0;
    m_current = p;
  }
  return -1;
}

int s_actual_data::accept(std::string_view p) {
  if (m_list.empty())
    return reject_searching;
  if (m_searching) {
    if (p == m_list[m_index]) {
      m_current = p;
      m_searching = false;
      m_run = 0;
      return accepted;
    }
    if (streak(p) < 2)
      return reject_searching;
    m_index = (m_index + 1) % m_list.size();
    m_current = p;
    m_run = 0;
    return reject_searching;
  }
  if (p == m_list[m_index]) {
    m_run = 0;
    return accepted;
  }
  // Compared as signed bytes; a streak of -1 (another formatter) never counts.
  if (static_cast<int8_t>(streak(p)) >= static_cast<int8_t>(m_list.size() + 2)) {
    m_searching = true;
    m_index = 0;
    m_current = p;
    m_run = 0;
  }
  return reject_locked;
}

} // namespace s_core::s_nmea
