#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace s_core::s_nmea {

// What the buffer had to throw away since the owner last asked; the owner
// decides how to tell.
struct s_buffer_losses {
  uint32_t overflows = 0;      // times the buffer filled up without a line end
  uint32_t overflow_bytes = 0; // bytes discarded then
  uint32_t too_long = 0;       // candidates longer than the destination, dropped
  uint32_t longest = 0;        // the longest of them, in bytes

  bool any() const { return overflows != 0 || too_long != 0; }
};

// Collects the bytes a link delivers and cuts them into candidate sentences,
// from a "$" through the line end: CR LF, LF or CR alone, whichever the
// source sends. A start that never reached a line end (a receiver restarting
// mid-sentence, a port opened late, the doubled "$$" some receivers send) is
// cut off: a candidate begins at the last "$" before its line end (whether
// it stood doubled is kept for the checksum, see doubled_start). Fixed
// size; no locks: the owner serialises all calls.
class s_buffer_nmea {
public:
  static constexpr uint32_t capacity = 2048;

  virtual ~s_buffer_nmea() = default;

  // Copies as much of the block as fits behind the bytes held; answers how
  // many bytes were taken.
  uint32_t append(const uint8_t* data, size_t size);

  // Takes the next complete candidate ("$" through its line end) into `dest`
  // and answers its length, or 0 when none is complete. A CR as the last byte
  // held completes a candidate only once the source has shown that it ends
  // its lines with CR alone; otherwise its LF is awaited. A candidate longer
  // than `dest_capacity` is dropped. When the buffer is full without a
  // complete candidate, everything before its last "$" (or, with no "$" past
  // the first byte, everything) is discarded, so after 0 there is always room
  // for more input. Both losses are counted for take_losses.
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

  // Forgets the bytes held and the line-end style learnt, as when the source
  // starts anew (the port reopened, the input let through again).
  void clear();

  // The losses since the last call.
  s_buffer_losses take_losses();

  uint32_t fill() const { return m_fill; }
  // Whether the last candidate handed out stood behind exactly one more "$"
  // ("$$GPGGA,..."), as some receivers begin every sentence.
  bool doubled_start() const { return m_doubled; }

private:
  void drop_front(uint32_t count);

  std::array<uint8_t, capacity> m_data{};
  uint32_t m_fill = 0;
  bool m_cr_alone = false; // the source ends its lines with CR and no LF
  bool m_doubled = false;
  s_buffer_losses m_losses;
};

} // namespace s_core::s_nmea
