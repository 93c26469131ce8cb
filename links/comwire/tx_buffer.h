#pragma once
#include <array>
#include <cstddef>
#include <mutex>

namespace s_core::s_io {

// The bytes written to a serial link and not yet handed to the port. Writes
// accumulate; a write that would overfill the buffer is dropped whole.
class s_serial_tx_buffer {
public:
  static constexpr size_t capacity = 8192;

  // false when the block did not fit and was dropped.
  bool append(const unsigned char* data, size_t size);

  // Moves everything buffered to `out` and empties the buffer; the count.
  size_t take(std::array<unsigned char, capacity>& out);

  void clear();
  size_t size() const;

private:
  mutable std::mutex m_lock; // guards m_data and m_size
  std::array<unsigned char, capacity> m_data{};
  size_t m_size = 0;
};

} // namespace s_core::s_io
