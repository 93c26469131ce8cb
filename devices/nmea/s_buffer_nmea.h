#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace s_core::s_nmea {

// Collects the bytes a link delivers and cuts them into candidate sentences,
// from a "$" through the next line feed. Fixed size; no locks: the owner
// serialises all calls.
class s_buffer_nmea {
public:
  static constexpr uint32_t capacity = 2048;

  virtual ~s_buffer_nmea() = default;

  // Copies as much of the block as fits behind the bytes held; answers how
  // many bytes were taken.
  uint32_t append(const uint8_t* data, size_t size);

  // Takes the next complete candidate ("$" through the line feed) into
  // `dest` and answers its length, or 0 when none is complete. A candidate
  // longer than `dest_capacity` is dropped with a log line. When the buffer is
  // full without a complete candidate, everything before its last "$" (or,
  // with no "$" past the first byte, everything) is discarded, so after 0
  // there is always room for more input.
  int next_sentence(uint8_t* dest, uint32_t dest_capacity);

  // Appends a whole block, handing every complete candidate to
  // `on_sentence(const uint8_t*, int)` as it goes, so a block larger than the
  // free space loses nothing.
  template <class F>
  void consume(const uint8_t* data, size_t size, uint8_t* work, uint32_t work_capacity, F&& on_sentence) {
    while (size > 0) {
      const uint32_t taken = append(data, size);
      data += taken;
      size -= taken;
      for (int n; (n = next_sentence(work, work_capacity)) > 0;)
        on_sentence(static_cast<const uint8_t*>(work), n);
    }
  }

  uint32_t fill() const { return m_fill; }

private:
  void drop_front(uint32_t count);

  std::array<uint8_t, capacity> m_data{};
  uint32_t m_fill = 0;
};

} // namespace s_core::s_nmea
