/*
 * Holds a link's bytes in a fixed array and cuts them into candidate sentences. append copies what
 * fits behind the held bytes. next_sentence drops everything before the first "$", finds the line
 * end, trims the candidate to its last "$", copies it out and shifts the rest to the front.
 * consume in the header alternates the two until a block is used up, and losses build up until
 * take_losses resets them.
 */
#include "devices/nmea/s_buffer_nmea.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace s_core::s_nmea {

namespace {

bool is_line_end(uint8_t c) {
  return c == '\r' || c == '\n';
}

} // namespace

uint32_t s_buffer_nmea::append(const uint8_t* data, size_t size) {
  // Answers 0 once the buffer is full; consume then depends on next_sentence freeing room.
  const uint32_t taken = static_cast<uint32_t>(std::min<size_t>(size, capacity - m_fill));
  if (taken)
    std::memcpy(m_data.data() + m_fill, data, taken);
  m_fill += taken;
  return taken;
}

void s_buffer_nmea::clear() {
  m_fill = 0;
  m_cr_alone = false;
}

s_buffer_losses s_buffer_nmea::take_losses() {
  return std::exchange(m_losses, s_buffer_losses{});
}

// Precondition: count is at most m_fill.
void s_buffer_nmea::drop_front(uint32_t count) {
  std::memmove(m_data.data(), m_data.data() + count, m_fill - count);
  m_fill -= count;
}

int s_buffer_nmea::next_sentence(uint8_t* dest, uint32_t dest_capacity) {
  for (;;) {
    const uint8_t* begin = m_data.data();
    // Bytes before the first "$" can never become part of a sentence.
    drop_front(static_cast<uint32_t>(std::find(begin, begin + m_fill, uint8_t('$')) - begin));
    if (m_fill == 0)
      return 0;
    const uint8_t* end = begin + m_fill;
    // The search begins one byte in, because byte 0 is the "$" left in front.
    const uint8_t* line_end = std::find_if(begin + 1, end, is_line_end);
    if (line_end == end) {
      if (m_fill < capacity)
        return 0;
      // Full and still no line end: keep only the newest start.
      const uint8_t* last = end;
      while (--last > begin && *last != '$') {
      }
      // Example: a full buffer whose last "$" sits at offset 2000 loses 2000 bytes and keeps the
      // 48 from that "$". With no later "$", all 2048 bytes go.
      const uint32_t cut = last > begin ? static_cast<uint32_t>(last - begin) : m_fill;
      ++m_losses.overflows;
      m_losses.overflow_bytes += cut;
      drop_front(cut);
      return 0;
    }

    uint32_t length = static_cast<uint32_t>(line_end - begin) + 1;
    if (*line_end == '\r') {
      if (line_end + 1 == end) {
        if (!m_cr_alone && m_fill < capacity)
          return 0; // its LF may still be on the way
      } else {
        // This is learnt again from the byte after each CR, so a CR LF source resets it.
        m_cr_alone = line_end[1] != '\n';
        length += m_cr_alone ? 0 : 1;
      }
    }
    const uint8_t* start = line_end;
    while (*--start != '$') {
    }
    const uint32_t cut = static_cast<uint32_t>(start - begin);
    length -= cut;
    if (length <= dest_capacity) {
      // Example: "$$GPGGA" gives start at offset 1 and doubled; "$$$GPGGA" gives start at offset 2
      // and not doubled, since two "$" precede it.
      m_doubled = start > begin && start[-1] == '$' && (start - 1 == begin || start[-2] != '$');
      std::memcpy(dest, start, length);
      drop_front(cut + length);
      return static_cast<int>(length);
    }
    ++m_losses.too_long;
    m_losses.longest = std::max(m_losses.longest, length);
    drop_front(cut + length);
  }
}

} // namespace s_core::s_nmea
