/*
 * A fixed-size outgoing byte buffer guarded by one mutex. Writers append whole blocks or have them
 * refused, and the transmit side empties the buffer in one take.
 */
#include "links/comwire/tx_buffer.h"

#include <cstdint>
#include <cstring>

namespace s_core::s_io {

bool s_serial_tx_buffer::append(const unsigned char* data, size_t size) {
  // An empty block succeeds even with a null pointer.
  if (size == 0)
    return true;
  if (!data)
    return false;
  std::lock_guard<std::mutex> lock(m_lock);
  // Widening to 64 bits keeps the sum from wrapping. For example, 8000 + 193 = 8193 exceeds 8192,
  // so the block is refused and nothing is copied.
  if (uint64_t(m_size) + uint64_t(size) > capacity)
    return false;
  std::memcpy(m_data.data() + m_size, data, size);
  m_size += size;
  return true;
}

size_t s_serial_tx_buffer::take(std::array<unsigned char, capacity>& out) {
  std::lock_guard<std::mutex> lock(m_lock);
  const size_t n = m_size;
  // m_size never exceeds capacity, so the copy always fits in out.
  std::memcpy(out.data(), m_data.data(), n);
  m_size = 0;
  return n;
}

void s_serial_tx_buffer::clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_size = 0;
}

size_t s_serial_tx_buffer::size() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_size;
}

} // namespace s_core::s_io
