#pragma once
#include <array>
#include <cstddef>
#include <mutex>

namespace s_core::s_io {

// The block a USB link sends next. Only the latest write counts: it replaces
// whatever was not sent yet, cut to the first `capacity` bytes.
class s_usb_tx_block {
public:
  static constexpr size_t capacity = 2048;

  void replace(const unsigned char* data, size_t size);

  // Moves the block to `out` and leaves nothing to send; the count.
  size_t take(std::array<unsigned char, capacity>& out);

  void clear();

private:
  std::mutex m_lock; // guards m_data and m_size
  std::array<unsigned char, capacity> m_data{};
  size_t m_size = 0;
};

} // namespace s_core::s_io
