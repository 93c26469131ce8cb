/*
 * Stores each mark's column and retention minus the offset at the time it was added. shift
 * therefore changes only m_offset, and take adds the offset back.
 */
#include "panelset/echogram/s_grid_marks.h"

#include <algorithm>
#include <limits>

namespace s_core::s_gui {

namespace {

int to_int(int64_t value) {
  return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

void s_grid_marks::add(int column, int retention) {
  std::lock_guard lock(m_lock);
  if (m_marks.size() >= max_marks)
    m_marks.pop_front();
  m_marks.push_back({column - m_offset, retention - m_offset});
}

void s_grid_marks::shift(int columns) {
  std::lock_guard lock(m_lock);
  m_offset += columns;
}

void s_grid_marks::rotate_pattern() {
  std::lock_guard lock(m_lock);
  m_pattern = uint16_t(m_pattern >> 1 | m_pattern << 15);
}

uint16_t s_grid_marks::pattern() const {
  std::lock_guard lock(m_lock);
  return m_pattern;
}

uint16_t s_grid_marks::pattern_after(int64_t lines) {
  const int n = int(((lines % 16) + 16) % 16);
  return n == 0 ? first_pattern : uint16_t(first_pattern >> n | first_pattern << (16 - n));
}

size_t s_grid_marks::size() const {
  std::lock_guard lock(m_lock);
  return m_marks.size();
}

void s_grid_marks::take(std::vector<int>& columns) {
  columns.clear();
  std::lock_guard lock(m_lock);
  for (auto it = m_marks.rbegin(); it != m_marks.rend(); ++it)
    columns.push_back(to_int(it->column + m_offset));
  // Only leading marks go: an older mark still retained keeps the expired newer marks behind it.
  while (!m_marks.empty() && m_marks.front().retention + m_offset < 0)
    m_marks.pop_front();
}

} // namespace s_core::s_gui
