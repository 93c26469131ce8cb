#pragma once
#include <cstdint>
#include <memory>

#include "shared/export.h"
#include "shared/s_echo_point.h"

namespace s_core::s_gui {

// What was known of the line drawn in each column of an echogram texture:
// bottom depth, position, time, date and ping number. Index i is texture
// column i from the left; the newest point is at capacity - 1, in the
// rightmost column, and every push moves the others one column left, as the
// texture scrolls. The points are kept in a ring, so a push costs the same
// whatever the texture's width.
//
// No lock of its own: the frequency panel that embeds it orders the calls.
class KVR_EXPORT s_echo_history {
public:
  s_echo_history() = default;
  s_echo_history(const s_echo_history&) = delete;
  s_echo_history& operator=(const s_echo_history&) = delete;

  // The point being filled for the next line (position, time, date, depth,
  // ping number as they become known); push() stores a copy of it.
  s_data::s_echo_point& current() { return m_current; }
  const s_data::s_echo_point& current() const { return m_current; }

  // One point per texture column. The newest points stay rightmost: growing
  // adds zero points on the left, shrinking drops the oldest. Pushed becomes
  // the number of points carried over. False when memory runs out; the
  // history is then unchanged.
  bool resize(uint32_t capacity);

  // Drops the oldest point and stores the current one (or `point`) as the
  // newest.
  void push() { push(m_current); }
  void push(const s_data::s_echo_point& point);

  // Zeroes every point and the pushed count; the current point stays.
  void clear();

  // The index of the newest point with the key's ping number, or -1. Ping
  // number 0 means none and never matches.
  int find_ping(const s_data::s_echo_point& key) const;

  // Frees the points; capacity and pushed become 0.
  void release();

  uint32_t capacity() const { return m_capacity; }
  uint32_t pushed() const { return m_pushed; }

  // The point of texture column i, or null when there is no such column.
  const s_data::s_echo_point* point(uint32_t i) const;

private:
  uint32_t slot(uint32_t i) const { return (m_oldest + i) % m_capacity; }

  s_data::s_echo_point m_current;
  std::unique_ptr<s_data::s_echo_point[]> m_points;
  uint32_t m_capacity = 0;
  uint32_t m_pushed = 0;
  uint32_t m_oldest = 0; // slot of column 0
};

} // namespace s_core::s_gui
