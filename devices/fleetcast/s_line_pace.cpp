#include "devices/fleetcast/s_line_pace.h"

#include <algorithm>

namespace s_core::s_devices {

void s_line_pace::line(uint64_t now_ms, bool frame_lost) {
  // A gap in which a frame was lost is no period, but its lines were seen
  // to span it, and it breaks no run of long gaps: the pinger that slowed
  // down is still learned from the gaps around it.
  if (m_any && frame_lost) {
    const uint64_t gap = now_ms > m_last_ms ? now_ms - m_last_ms : 0;
    m_known_ms = unsigned(std::min<uint64_t>(m_known_ms + gap, unknown_ms));
    // Only a loss that ended just before it: one long past, its run broken
    // by the lines since, would make the next pause look like a slower pace.
    if (follows_loss(gap))
      m_lost_end_ms = now_ms;
  }
  if (m_any && !frame_lost) {
    const uint64_t gap = now_ms > m_last_ms ? now_ms - m_last_ms : 0;
    // A gap as long as a loss (a cable pulled) is no period, unless one
    // ended just before it began: then the pinger has slowed down.
    const bool lost = gap >= loss_after_ms();
    const bool slowed = lost && follows_loss(gap);
    if (!lost || slowed) {
      m_known_ms = unsigned(std::min<uint64_t>(m_known_ms + gap, unknown_ms));
      m_gaps[m_next] = uint32_t(std::min<uint64_t>(gap, UINT32_MAX));
      m_next = (m_next + 1) % gaps_kept;
      m_count = std::min(m_count + 1, gaps_kept);
    }
    if (lost) {
      m_lost = !slowed;
      m_lost_end_ms = now_ms;
    }
  }
  m_any = true;
  m_last_ms = std::max(m_last_ms, now_ms);
}

// A gap that began just after a gap told a loss ended (within half its own
// length: the other lines of that ping).
bool s_line_pace::follows_loss(uint64_t gap) const {
  return m_lost && m_last_ms - m_lost_end_ms < gap / 2;
}

unsigned s_line_pace::loss_after_ms() const {
  if (m_count == 0)
    return unknown_ms;
  const uint32_t longest = *std::max_element(m_gaps.begin(), m_gaps.begin() + m_count);
  const auto limit = unsigned(std::clamp<uint64_t>(uint64_t(longest) * periods, floor_ms, ceiling_ms));
  // The first lines may all be one ping's: no shorter limit before they
  // span as long.
  return m_known_ms < unknown_ms ? std::max(limit, unknown_ms) : limit;
}

} // namespace s_core::s_devices
