/*
 * Keeps at most capacity entries, each holding an address, an open count and a quiet time.
 * opened() bumps an existing entry or inserts a new one, and tick() ages every entry and removes
 * those quiet for forget_ms. Lookups are linear.
 */
#include "devices/fleetcast/s_session_openings.h"

#include <algorithm>
#include <limits>

namespace s_core::s_devices {

void s_session_openings::opened(const std::string& address) {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const s_entry& e) { return e.address == address; });
  if (found != m_entries.end()) {
    // Example: at max-1, adding one gives max, which is clamped back to max-1, so the addition
    // never wraps.
    found->count = std::min(found->count + 1, std::numeric_limits<unsigned>::max() - 1);
    found->quiet_ms = 0;
    return;
  }
  s_entry entry{address, 1, 0};
  if (m_entries.size() < capacity) {
    m_entries.push_back(std::move(entry));
    return;
  }
  *std::max_element(m_entries.begin(), m_entries.end(), [](const s_entry& a, const s_entry& b) {
    return a.quiet_ms < b.quiet_ms;
  }) = std::move(entry);
}

unsigned s_session_openings::count(const std::string& address) const {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const s_entry& e) { return e.address == address; });
  return found == m_entries.end() ? 0 : found->count;
}

void s_session_openings::tick(unsigned elapsed_ms) {
  for (s_entry& e : m_entries)
    e.quiet_ms = std::min(forget_ms, e.quiet_ms + std::min(elapsed_ms, forget_ms));
  std::erase_if(m_entries, [](const s_entry& e) { return e.quiet_ms >= forget_ms; });
}

} // namespace s_core::s_devices
