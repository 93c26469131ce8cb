#include "panelset/echogram/s_line_pace.h"

#include <algorithm>

namespace s_core::s_gui {

void s_line_pace::note_line(uint64_t stamp) {
  if (m_stamped && stamp > m_last_stamp && stamp - m_last_stamp <= longest_period) {
    // A longer gap counts at once; a shorter one wears the period down
    // slowly, so the slowest of channels pinged in turn sets it.
    const unsigned gap = unsigned(stamp - m_last_stamp) * 10;
    const unsigned period = m_period_ms.load(std::memory_order_relaxed);
    m_period_ms.store(std::max(gap, period - period / 8), std::memory_order_relaxed);
  }
  m_last_stamp = stamp;
  m_stamped = true;
  m_lines.fetch_add(1, std::memory_order_relaxed);
}

bool s_line_pace::tick(unsigned elapsed_ms) {
  const uint32_t lines = m_lines.load(std::memory_order_relaxed);
  if (lines != m_seen) {
    m_seen = lines;
    m_quiet_ms = 0;
    return false;
  }
  m_quiet_ms = std::min(m_quiet_ms + elapsed_ms, 1u << 30);
  return m_quiet_ms >= std::max(least_quiet_ms, periods * period_ms());
}

} // namespace s_core::s_gui
