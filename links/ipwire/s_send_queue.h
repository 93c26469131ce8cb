#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace s_core::s_io {

// One queued datagram record as the send thread sees it.
struct s_send_record {
  uint32_t destination = 0; // IPv4 address, network byte order
  bool broadcast = false;
  const uint8_t* data = nullptr; // valid until the record is popped
  uint32_t size = 0;
};

// The records of every link that sends to one destination port, oldest first,
// in one fixed block. Each record costs its data plus a 12-byte header
// (destination, broadcast flag, length); a record that does not fit is refused.
class s_send_queue {
public:
  static constexpr size_t capacity = 250000;
  static constexpr size_t header_size = 12;

  s_send_queue() : m_block(capacity) {}

  bool push(uint32_t destination, bool broadcast, const uint8_t* data, size_t size);
  bool front(s_send_record& record) const;
  void pop();

  bool empty() const { return m_head == m_tail; }
  size_t used() const { return m_tail - m_head; }

private:
  std::vector<uint8_t> m_block;
  size_t m_head = 0; // first byte of the oldest record
  size_t m_tail = 0; // one past the newest record
};

} // namespace s_core::s_io
