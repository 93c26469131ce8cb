#include "devices/pingnode/recent_frames.h"

#include <algorithm>
#include <cstring>

namespace s_core::s_devices::s_ktrb_network {
namespace {

uint64_t rotate_left(uint64_t x, unsigned bits) {
  return (x << bits) | (x >> (64 - bits));
}

// Mixes eight bytes at a time: a whole frame of samples is hashed on every
// ping, so a byte-wise hash would cost several times more.
uint64_t mix_in(uint64_t hash, uint64_t word) {
  hash ^= word * 0x9E3779B97F4A7C15ull;
  return rotate_left(hash, 27) * 0xC2B2AE3D27D4EB4Full;
}

} // namespace

uint64_t s_recent_frames::fingerprint(const uint8_t* data, size_t size) {
  uint64_t hash = 0xCBF29CE484222325ull ^ size;
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, data + at, 8);
    hash = mix_in(hash, word);
  }
  if (at < size) {
    uint64_t word = 0;
    std::memcpy(&word, data + at, size - at);
    hash = mix_in(hash, word);
  }
  // The last bytes reach every bit of the result.
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  return hash;
}

bool s_recent_frames::taken(uint64_t print) const {
  return std::find(m_prints.begin(), m_prints.begin() + ptrdiff_t(m_count), print) !=
         m_prints.begin() + ptrdiff_t(m_count);
}

void s_recent_frames::take(uint64_t print) {
  m_prints[m_next] = print;
  m_next = (m_next + 1) % window;
  m_count = std::min(m_count + 1, window);
}

} // namespace s_core::s_devices::s_ktrb_network
