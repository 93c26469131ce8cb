/*
 * Tracks the followed announcer and one candidate. heard() sorts each announce into them, and
 * tick() ages their quiet times and says when to probe the candidate. probed() takes the probe's
 * answer.
 */
#include "devices/fleetcast/s_announce_watch.h"

#include <algorithm>

namespace s_core::s_devices {

void s_announce_watch::follow(const std::string& address) {
  m_followed = address;
  m_followed_quiet_ms = 0;
  forget_candidate();
}

void s_announce_watch::forget_candidate() {
  m_candidate.clear();
  m_candidate_quiet_ms = 0;
  m_since_first_ms = 0;
  m_streak_ms = 0;
  m_probing = false;
}

s_announce_watch::e_heard s_announce_watch::heard(const std::string& address) {
  if (m_followed.empty()) {
    follow(address);
    return e_heard::first;
  }
  if (address == m_followed) {
    m_followed_quiet_ms = 0;
    return e_heard::followed;
  }
  if (address == m_candidate) {
    m_candidate_quiet_ms = 0;
    // The streak runs from the candidate's first announce to its latest, so announces at 0, 3000,
    // 6000 and 9000 ms give 9000, meeting streak_needed_ms.
    m_streak_ms = m_since_first_ms;
    return e_heard::candidate;
  }
  forget_candidate();
  m_candidate = address;
  return e_heard::newcomer;
}

bool s_announce_watch::tick(unsigned elapsed_ms, e_role role) {
  // Saturating: a station may run for years.
  const auto add = [&](unsigned& counter) {
    // The 90000 ms cap lies above both gap_limit_ms and streak_needed_ms, so it never changes a
    // decision.
    counter = unsigned(std::min<uint64_t>(uint64_t(counter) + elapsed_ms, 10u * streak_needed_ms));
  };
  add(m_followed_quiet_ms);
  if (m_candidate.empty())
    return false;
  add(m_candidate_quiet_ms);
  // A candidate silent past 7500 ms has broken its streak and must start over as a newcomer.
  if (m_candidate_quiet_ms > gap_limit_ms) {
    forget_candidate();
    return false;
  }
  add(m_since_first_ms);
  if (m_probing || m_streak_ms < streak_needed_ms || role == e_role::forced_server)
    return false;
  if (role == e_role::client && m_followed_quiet_ms <= gap_limit_ms)
    return false;
  m_probing = true;
  return true;
}

bool s_announce_watch::probed(const std::string& address, bool accepted) {
  if (!m_probing || address != m_candidate)
    return false;
  m_probing = false;
  if (!accepted) {
    // A refused candidate stays, but it must announce a full streak again before the next probe.
    m_since_first_ms = 0;
    m_streak_ms = 0;
  }
  return accepted;
}

} // namespace s_core::s_devices
