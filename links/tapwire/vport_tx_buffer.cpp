/*
 * Holds up to 256 written bytes and drops all held bytes when a write would overflow them; it
 * hands them out as one message, cut at 250 bytes or at a zero byte.
 */
#include "links/tapwire/vport_tx_buffer.h"

#include <algorithm>
#include <cstring>

namespace s_core::s_io {

void s_vport_tx_buffer::write(const uint8_t* data, size_t n) {
  n = std::min(n, capacity);
  if (m_held + n > capacity)
    m_held = 0;
  if (n != 0)
    std::memcpy(m_bytes + m_held, data, n);
  m_held += n;
}

size_t s_vport_tx_buffer::take_message(char* text) {
  size_t n = 0;
  const size_t limit = std::min(m_held, max_message);
  while (n < limit && m_bytes[n] != 0) {
    text[n] = char(m_bytes[n]);
    ++n;
  }
  m_held = 0;
  return n;
}

} // namespace s_core::s_io
