/*
 * Keeps variable-length records, each a 12-byte header plus its data, in one fixed block between
 * m_head and m_tail. push appends at m_tail, front reads at m_head, and pop moves m_head past that
 * record. Space is won back only by sliding the waiting records to the front, or by resetting both
 * ends once the queue is empty.
 */
#include "links/ipwire/s_send_queue.h"

#include <cstring>

namespace s_core::s_io {
namespace {

void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (8 * i));
}

uint32_t get_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

bool s_send_queue::push(uint32_t destination, bool broadcast, const uint8_t* data, size_t size) {
  const uint64_t need = uint64_t(header_size) + size;
  if (uint64_t(used()) + need > capacity)
    return false;
  // Example: head 100000 and tail 240000, so 140000 bytes wait; a 20000-byte record needs 20012.
  // 160012 fits the capacity, but 260012 would run past the block, so the records slide to 0 and
  // the new one lands at 140000.
  if (m_tail + need > capacity) {
    // Move the waiting records to the front so the new one fits behind them.
    std::memmove(m_block.data(), m_block.data() + m_head, used());
    m_tail -= m_head;
    m_head = 0;
  }
  uint8_t* p = m_block.data() + m_tail;
  std::memcpy(p, &destination, 4); // kept in network order, as in a socket address
  put_u32(p + 4, broadcast ? 1 : 0);
  put_u32(p + 8, uint32_t(size));
  if (size)
    std::memcpy(p + header_size, data, size);
  m_tail += size_t(need);
  return true;
}

bool s_send_queue::front(s_send_record& record) const {
  if (empty())
    return false;
  const uint8_t* p = m_block.data() + m_head;
  std::memcpy(&record.destination, p, 4);
  record.broadcast = (get_u32(p + 4) & 0xff) != 0;
  record.size = get_u32(p + 8);
  record.data = p + header_size;
  return true;
}

void s_send_queue::pop() {
  s_send_record record;
  if (!front(record))
    return;
  m_head += header_size + record.size;
  if (m_head == m_tail)
    m_head = m_tail = 0;
}

} // namespace s_core::s_io
