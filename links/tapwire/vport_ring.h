#pragma once
#include <cstddef>
#include <cstdint>

namespace s_core::s_io {

// The block both programs share for one direction of a virtual port: a header
// of three little-endian 32-bit numbers (read position, bytes used, messages
// held), then a ring of 8-bit messages, each followed by its zero byte, that
// may wrap from the ring's end to its start.
constexpr size_t vport_block_size = 4096;
constexpr size_t vport_header_size = 12;
constexpr size_t vport_ring_size = vport_block_size - vport_header_size;
// The longest text a ring can ever take: it and its zero byte must leave a byte free.
constexpr size_t vport_max_text = vport_ring_size - 2;

// The message logic over one mapped block. The header is written by another
// process too, so every operation checks it first and starts the ring afresh
// (all three numbers 0) when it cannot describe this ring. The caller holds
// the ring's mutex.
class s_vport_ring {
public:
  explicit s_vport_ring(uint8_t* block) : m_block(block) {}

  void clear();

  // Appends the text (n bytes without a zero among them) and its zero byte,
  // dropping the oldest messages until it fits. false, and nothing changed,
  // when n is beyond vport_max_text.
  bool put_message(const char* text, size_t n);

  // Takes the next piece: bytes up to and including a zero byte, at most
  // `size` of them; a longer message comes out in several pieces. 0 when the
  // ring holds nothing.
  size_t get_message(uint8_t* buffer, size_t size);

private:
  struct s_header {
    int64_t read;
    int64_t used;
    int64_t count;
  };

  s_header load_header() const;
  void store_header(const s_header& h);
  uint8_t& at(int64_t pos) { return m_block[vport_header_size + size_t(pos % int64_t(vport_ring_size))]; }

  uint8_t* m_block;
};

} // namespace s_core::s_io
