#include "devices/nmea/s_actual_data.h"

#include <algorithm>

namespace s_core::s_nmea {

namespace {

// A run of other formatters this long moves the count to the newcomer.
constexpr uint8_t miss_limit = 20;

} // namespace

void s_actual_data::add(std::string_view formatter) {
  m_list.emplace_back(formatter.substr(0, 4));
  m_barren.push_back(false);
}

int s_actual_data::streak(std::string_view p) {
  if (m_current.empty())
    m_current = p;
  if (p == m_current) {
    m_miss = 0;
    return ++m_run;
  }
  if (++m_miss == miss_limit) {
    m_miss = 0;
    m_run = 0;
    m_current = p;
  }
  return -1;
}

void s_actual_data::restart_count() {
  m_current.clear();
  m_run = 0;
  m_miss = 0;
}

void s_actual_data::lock_on(size_t at) {
  m_index = at;
  m_searching = false;
  restart_count();
}

int s_actual_data::accept(std::string_view p, bool carries, bool silent, bool overdue) {
  const size_t at = static_cast<size_t>(std::find(m_list.begin(), m_list.end(), p) - m_list.begin());
  if (at == m_list.size())
    return reject();
  if (m_barren[at]) {
    if (!carries)
      return reject(); // neither makes nor breaks a run
    m_barren[at] = false;
    if (m_searching || at < m_index) {
      lock_on(at);
      return accepted;
    }
  } else if (!carries && silent && (m_searching ? at <= m_index : at == m_index)) {
    // It would be taken, but has had nothing to give for the loss period.
    m_barren[at] = true;
    m_searching = true;
    m_index = std::max(m_index, at + 1) < m_list.size() ? std::max(m_index, at + 1) : 0;
    restart_count();
    return reject_searching;
  }
  if (carries && overdue && (m_searching || at != m_index)) {
    // The one in use has had nothing to give for a while: set aside, it
    // takes the sensor back once it carries a value again.
    if (!m_searching)
      m_barren[m_index] = true;
    lock_on(at);
    return accepted;
  }
  if (m_searching) {
    if (at <= m_index) {
      lock_on(at);
      return accepted;
    }
    // `at` lies further down, so the position stays within the list.
    if (streak(p) >= 2) {
      ++m_index;
      m_current = p;
      m_run = 0;
    }
    return reject_searching;
  }
  if (at == m_index) {
    restart_count();
    return accepted;
  }
  if (streak(p) >= static_cast<int>(m_list.size() + 2)) {
    m_searching = true;
    m_index = 0;
    m_current = p;
    m_run = 0;
  }
  return reject_locked;
}

} // namespace s_core::s_nmea
