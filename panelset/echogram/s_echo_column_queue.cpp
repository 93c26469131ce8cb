/*
 * Runs the queue over one block of m_capacity x m_length bytes. The writer builds m_current with
 * put_line_part, fill_line_part and clear_line, then either commit_line runs it through
 * filter_into into the slot of line m_committed, or commit_fill writes a flat column there. take
 * copies the lines from m_taken up to m_committed, at most the capacity, and moves m_taken to
 * m_committed. m_committed only ever grows, so reshape, rewind and clear move m_taken rather than
 * renumber lines.
 */
#include "panelset/echogram/s_echo_column_queue.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "panelset/echogram/echo_ring.h"

namespace s_core::s_gui {

bool s_echo_column_queue::reshape(int capacity, int line_length) {
  if (capacity <= 0 || line_length <= 0)
    return false;
  const auto new_capacity = uint32_t(capacity);
  const auto new_length = uint32_t(line_length);
  // Only the drawer reshapes, so the shape read here stays until the swap;
  // the new slots are made outside the lock.
  if (new_capacity == this->capacity() && new_length == this->line_length())
    return true;
  // A failed calloc throws instead of returning false, so false only ever means a shape that is
  // not positive.
  t_slots slots(static_cast<uint8_t*>(std::calloc(size_t(new_capacity) * new_length, 1)));
  if (!slots)
    throw std::bad_alloc();
  std::lock_guard lock(m_lock);
  // A new length changes what each byte means, so nothing is carried over, and m_taken =
  // m_committed drops the lines not yet taken.
  if (new_length != m_length) {
    m_slots.swap(slots);
    m_capacity = new_capacity;
    m_length = new_length;
    m_current.assign(new_length, 0);
    for (auto& previous : m_previous)
      previous.assign(new_length, 1); // so the first lines pass the filter
    m_taken = m_committed;
    m_cleared = true;
    return true;
  }
  // Lines that never were (numbers below 0) are zero in both: not copied,
  // so the new slots' pages stay untouched until lines come.
  const uint32_t kept = std::min(new_capacity, m_capacity);
  for (int64_t line = std::max<int64_t>(0, m_committed - kept); line < m_committed; ++line) {
    std::memcpy(&slots[size_t(ring_column(int(new_capacity), line)) * new_length], slot(line), new_length);
  }
  m_slots.swap(slots);
  m_capacity = new_capacity;
  // This can go below 0: 3 lines in 8 slots gives -5, so take's first reaches back over every
  // slot.
  m_taken = m_committed - new_capacity;
  return true;
}

void s_echo_column_queue::rewind() {
  std::lock_guard lock(m_lock);
  m_taken = std::max<int64_t>(0, m_committed - m_capacity);
}

void s_echo_column_queue::set_index_table(const s_echo_index_table& table) {
  s_echo_index_table copy = table; // allocated outside the lock
  std::lock_guard lock(m_lock);
  std::swap(m_index, copy);
}

uint32_t s_echo_column_queue::capacity() {
  std::lock_guard lock(m_lock);
  return m_capacity;
}

uint32_t s_echo_column_queue::line_length() {
  std::lock_guard lock(m_lock);
  return m_length;
}

s_echo_column_queue::s_taken s_echo_column_queue::take(std::vector<uint8_t>& columns) {
  std::lock_guard lock(m_lock);
  s_taken taken;
  taken.cleared = m_cleared;
  taken.end = m_committed;
  taken.first = std::max(m_taken, m_committed - int64_t(m_capacity));
  taken.count = uint32_t(m_committed - taken.first);
  columns.resize(size_t(taken.count) * m_length);
  for (uint32_t k = 0; k < taken.count; ++k)
    std::memcpy(&columns[size_t(k) * m_length], slot(taken.first + k), m_length);
  m_taken = m_committed;
  m_cleared = false;
  return taken;
}

bool s_echo_column_queue::has_news() {
  std::lock_guard lock(m_lock);
  return m_cleared || m_taken < m_committed;
}

void s_echo_column_queue::clear() {
  std::lock_guard lock(m_lock);
  if (m_slots)
    std::memset(m_slots.get(), 0, size_t(m_capacity) * m_length);
  m_taken = m_committed;
  m_cleared = true;
}

void s_echo_column_queue::set_ping_filter(int filter) {
  std::lock_guard lock(m_lock);
  m_filter = filter;
}

void s_echo_column_queue::put_line(const uint16_t* values, int count) {
  put_line_part(0, values, count);
}

void s_echo_column_queue::put_line_part(int offset, const uint16_t* values, int count) {
  std::lock_guard lock(m_lock);
  uint32_t from = 0, rows = 0;
  if (values && cut(offset, count, from, rows))
    write_indices(from, values, rows);
}

void s_echo_column_queue::fill_line_part(int offset, int8_t level, int count) {
  std::lock_guard lock(m_lock);
  uint32_t from = 0, rows = 0;
  if (cut(offset, count, from, rows))
    std::memset(&m_current[from], uint8_t(int(level) - 128), rows);
}

void s_echo_column_queue::clear_line() {
  std::lock_guard lock(m_lock);
  std::fill(m_current.begin(), m_current.end(), 0);
}

bool s_echo_column_queue::commit_line() {
  std::lock_guard lock(m_lock);
  if (!has_room())
    return false;
  filter_into(slot(m_committed));
  ++m_committed;
  return true;
}

bool s_echo_column_queue::commit_fill(uint8_t index) {
  std::lock_guard lock(m_lock);
  if (!has_room())
    return false;
  std::memset(slot(m_committed), index, m_length);
  ++m_committed;
  return true;
}

bool s_echo_column_queue::has_room() const {
  if (!m_capacity)
    return false;
  // overwrite_oldest always has room. drop_newest with capacity 4, m_taken 6 and m_committed 10
  // refuses the line.
  return m_full != e_full_queue::drop_newest || m_committed - m_taken < int64_t(m_capacity);
}

uint8_t* s_echo_column_queue::slot(int64_t line) {
  return &m_slots[size_t(ring_column(int(m_capacity), line)) * m_length];
}

void s_echo_column_queue::write_indices(uint32_t offset, const uint16_t* values, uint32_t count) {
  uint8_t* out = &m_current[offset];
  for (uint32_t k = 0; k < count; ++k)
    out[k] = m_index.index(values[k]);
}

bool s_echo_column_queue::cut(int offset, int count, uint32_t& from, uint32_t& rows) const {
  const int64_t start = std::clamp<int64_t>(offset, 0, m_length);
  // A count of zero or below leaves end at start. Offset 90 with count 30 on a 100-byte line gives
  // rows 90 to 99.
  const int64_t end = std::clamp<int64_t>(start + int64_t(count), start, m_length);
  from = uint32_t(start);
  rows = uint32_t(end - start);
  return rows > 0;
}

// An echo stays only where the last `depth` lines had one too; every line,
// shown or not, becomes the newest previous line.
void s_echo_column_queue::filter_into(uint8_t* column) {
  const uint8_t* cur = m_current.data();
  uint8_t* p1 = m_previous[0].data();
  uint8_t* p2 = m_previous[1].data();
  uint8_t* p3 = m_previous[2].data();
  // Filter values other than 0, 1 and 2, negative ones included, use depth 3.
  const int depth = m_filter == 0 ? 0 : (m_filter == 1 || m_filter == 2) ? m_filter : 3;
  for (uint32_t k = 0; k < m_length; ++k) {
    const uint8_t c = cur[k];
    bool keep = true;
    switch (depth) {
    case 3: keep = p3[k] && p2[k] && p1[k] && c; break;
    case 2: keep = p2[k] && p1[k] && c; break;
    case 1: keep = p1[k] && c; break;
    default: break;
    }
    // With depth 2, p2 5, p1 0 and c 7, the row is blanked, then p2 becomes 0 and p1 becomes 7.
    column[k] = keep ? c : 0;
    // Only the previous lines this depth reads are shifted; with depth 0 none of them is touched.
    if (depth >= 3)
      p3[k] = p2[k];
    if (depth >= 2)
      p2[k] = p1[k];
    if (depth >= 1)
      p1[k] = c;
  }
}

} // namespace s_core::s_gui
