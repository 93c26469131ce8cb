/*
 * Keeps column i at slot (m_oldest + i) mod capacity. A push overwrites the oldest slot and
 * advances m_oldest, while resize unrolls the ring into a fresh array with m_oldest back at 0.
 */
#include "panelset/echogram/s_echo_history.h"

#include <algorithm>
#include <new>

namespace s_core::s_gui {

bool s_echo_history::resize(uint32_t capacity) {
  if (capacity == m_capacity)
    return true;
  std::unique_ptr<s_data::s_echo_point[]> points;
  if (capacity) {
    points.reset(new (std::nothrow) s_data::s_echo_point[capacity]);
    if (!points)
      return false;
  }
  const uint32_t kept = std::min(capacity, m_capacity);
  for (uint32_t k = 0; k < kept; ++k)
    points[capacity - kept + k] = m_points[slot(m_capacity - kept + k)];
  m_points = std::move(points);
  m_capacity = capacity;
  m_pushed = kept;
  m_oldest = 0;
  return true;
}

void s_echo_history::push(const s_data::s_echo_point& point) {
  if (m_capacity) {
    m_points[m_oldest] = point;
    m_oldest = slot(1);
  }
  ++m_pushed;
}

void s_echo_history::clear() {
  std::fill_n(m_points.get(), m_capacity, s_data::s_echo_point{});
  m_pushed = 0;
  m_oldest = 0;
}

int s_echo_history::find_ping(const s_data::s_echo_point& key) const {
  if (!key.ping_number)
    return -1;
  // Scans from the rightmost column down, so the first match is the newest.
  for (uint32_t i = m_capacity; i-- > 0;)
    if (m_points[slot(i)].ping_number == key.ping_number)
      return int(i);
  return -1;
}

void s_echo_history::release() {
  m_points.reset();
  m_capacity = 0;
  m_pushed = 0;
  m_oldest = 0;
}

const s_data::s_echo_point* s_echo_history::point(uint32_t i) const {
  return i < m_capacity ? &m_points[slot(i)] : nullptr;
}

} // namespace s_core::s_gui
