#include "devices/nmea/s_buffer_nmea.h"

#include <algorithm>
#include <cstring>

#include "shared/s_logger.h"

namespace s_core::s_nmea {

using namespace s_core::s_logger;

uint32_t s_buffer_nmea::append(const uint8_t* data, size_t size) {
  const uint32_t taken = static_cast<uint32_t>(std::min<size_t>(size, capacity - m_fill));
  if (taken)
    std::memcpy(m_data.data() + m_fill, data, taken);
  m_fill += taken;
  return taken;
}

void s_buffer_nmea::drop_front(uint32_t count) {
  std::memmove(m_data.data(), m_data.data() + count, m_fill - count);
  m_fill -= count;
}

int s_buffer_nmea::next_sentence(uint8_t* dest, uint32_t dest_capacity) {
  for (;;) {
    const uint8_t* begin = m_data.data();
    const uint8_t* end = begin + m_fill;
    // Bytes before the first "$" can never become part of a sentence.
    const uint8_t* start = std::find(begin, end, uint8_t('$'));
    drop_front(static_cast<uint32_t>(start - begin));
    if (m_fill == 0)
      return 0;

    const uint8_t* line_feed = std::find(begin + 1, begin + m_fill, uint8_t('\n'));
    if (line_feed == begin + m_fill) {
      if (m_fill < capacity)
        return 0;
      // Full and still no line feed: keep only the newest start.
      const uint8_t* last = begin + m_fill;
      while (--last > begin && *last != '$') {
      }
      const uint32_t cut = last > begin ? static_cast<uint32_t>(last - begin) : m_fill;
      log_f(L"NMEA input: no line feed in %u bytes, %u bytes discarded", L"", 0, WARNING, capacity, cut);
      drop_front(cut);
      return 0;
    }

    const uint32_t length = static_cast<uint32_t>(line_feed - begin) + 1;
    if (length <= dest_capacity) {
      std::memcpy(dest, begin, length);
      drop_front(length);
      return static_cast<int>(length);
    }
    log_f(L"NMEA input: sentence of %u bytes dropped, longer than %u", L"", 0, WARNING, length,
          dest_capacity);
    drop_front(length);
  }
}

} // namespace s_core::s_nmea
