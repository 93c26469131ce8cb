/*
 * Keeps one pending block under a mutex: replace overwrites it, take copies it out and empties it,
 * clear empties it.
 */
#include "links/plugwire/tx_block.h"

#include <algorithm>
#include <cstring>

namespace s_core::s_io {

void s_usb_tx_block::replace(const unsigned char* data, size_t size) {
  // A null data pointer or zero size stores an empty block; the length is worked out before the
  // lock is taken.
  const size_t n = data ? std::min(size, capacity) : 0;
  std::lock_guard<std::mutex> lock(m_lock);
  if (n)
    std::memcpy(m_data.data(), data, n);
  m_size = n;
}

size_t s_usb_tx_block::take(std::array<unsigned char, capacity>& out) {
  std::lock_guard<std::mutex> lock(m_lock);
  const size_t n = m_size;
  std::memcpy(out.data(), m_data.data(), n);
  m_size = 0;
  return n;
}

void s_usb_tx_block::clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_size = 0;
}

} // namespace s_core::s_io
