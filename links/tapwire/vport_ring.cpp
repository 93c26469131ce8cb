#include "links/tapwire/vport_ring.h"

#include <algorithm>

namespace s_core::s_io {
namespace {

constexpr int64_t ring = int64_t(vport_ring_size);

int32_t load_le32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void store_le32(uint8_t* p, int64_t v) {
  const uint32_t u = uint32_t(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
  p[2] = uint8_t(u >> 16);
  p[3] = uint8_t(u >> 24);
}

} // namespace

s_vport_ring::s_header s_vport_ring::load_header() const {
  s_header h{load_le32(m_block), load_le32(m_block + 4), load_le32(m_block + 8)};
  // Every message takes at least its zero byte, so there are never more
  // messages than bytes; a header that says otherwise is not trusted at all.
  const bool valid =
      h.read >= 0 && h.read < ring && h.used >= 0 && h.used <= ring && h.count >= 0 && h.count <= h.used;
  return valid ? h : s_header{0, 0, 0};
}

void s_vport_ring::store_header(const s_header& h) {
  store_le32(m_block, h.read);
  store_le32(m_block + 4, h.used);
  store_le32(m_block + 8, h.count);
}

void s_vport_ring::clear() {
  store_header({0, 0, 0});
}

bool s_vport_ring::put_message(const char* text, size_t n) {
  if (n > vport_max_text)
    return false;
  s_header h = load_header();
  const int64_t need = int64_t(n) + 1;
  while (need >= ring - h.used) {
    // Drop the oldest message: up to and including its zero byte.
    int64_t walked = 0;
    bool ended = false;
    while (walked < h.used && !ended)
      ended = at(h.read + walked++) == 0;
    if (ended)
      h.count = std::max<int64_t>(h.count - 1, 0);
    h.read = (h.read + walked) % ring;
    h.used -= walked;
  }
  if (h.used == 0)
    h.count = 0;
  const int64_t start = h.read + h.used;
  for (size_t i = 0; i < n; ++i)
    at(start + int64_t(i)) = uint8_t(text[i]);
  at(start + int64_t(n)) = 0;
  h.used += need;
  h.count += 1;
  store_header(h);
  return true;
}

size_t s_vport_ring::get_message(uint8_t* buffer, size_t size) {
  s_header h = load_header();
  const int64_t limit = std::min<int64_t>(h.used, int64_t(std::min<size_t>(size, vport_ring_size)));
  int64_t taken = 0;
  bool ended = false;
  while (taken < limit && !ended) {
    buffer[taken] = at(h.read + taken);
    ended = buffer[taken++] == 0;
  }
  h.read = (h.read + taken) % ring;
  h.used -= taken;
  if (ended)
    h.count = std::max<int64_t>(h.count - 1, 0);
  // Messages counted that the ring cannot hold: the header was wrong.
  if (h.used == 0 && h.count != 0) {
    clear();
    return 0;
  }
  store_header(h);
  return size_t(taken);
}

} // namespace s_core::s_io
