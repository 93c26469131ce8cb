#pragma once
#include <cstddef>
#include <cstdint>

namespace s_core::s_io {

// What devices wrote since the transmit thread last formed a message. Not
// locked: the link's transmit lock guards it.
class s_vport_tx_buffer {
public:
  static constexpr size_t capacity = 256;
  static constexpr size_t max_message = 250;

  // Keeps the first `capacity` bytes of the data; when they do not fit beside
  // what is held, what is held is dropped first.
  void write(const uint8_t* data, size_t n);

  // The held bytes as one message text (at most max_message of them, ending
  // before a zero byte) into `text`; empties the buffer. Gives the length.
  size_t take_message(char* text);

  bool empty() const { return m_held == 0; }

private:
  uint8_t m_bytes[capacity] = {};
  size_t m_held = 0;
};

} // namespace s_core::s_io
