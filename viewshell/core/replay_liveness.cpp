/*
 * Tracks which replayed sounders are lost. Reports add or revive a sounder. Each line moves or
 * restarts the clock and refreshes its own sounder, and then every sounder is judged against the
 * limit.
 */
#include "viewshell/core/replay_liveness.h"

#include <algorithm>

namespace s_core {

s_replay_liveness::s_sounder* s_replay_liveness::find(const std::wstring& id) {
  for (s_sounder& s : m_sounders)
    if (s.id == id)
      return &s;
  return nullptr;
}

void s_replay_liveness::heard(const std::wstring& id) {
  if (s_sounder* s = find(id)) {
    s->lost = false;
    s->since = m_clock;
    s->has_line = m_clock.has_value(); // heard from at the clock's reading
  } else if (m_sounders.size() < max_sounders) {
    m_sounders.push_back({id, m_clock, false, m_clock.has_value()});
  }
}

std::vector<s_replay_liveness::s_change> s_replay_liveness::line(const std::wstring& id, uint64_t stamp) {
  std::vector<s_change> changes;
  // With the clock at 5000, a stamp below 4000 or above 6000 restarts it; any stamp in between
  // only moves it forward.
  if (!m_clock || stamp + limit < *m_clock || stamp > *m_clock + limit)
    restart(stamp, changes);
  else
    m_clock = std::max(*m_clock, stamp);
  if (s_sounder* own = find(id)) {
    own->since = own->has_line ? std::max(own->since.value_or(stamp), stamp) : stamp;
    own->has_line = true;
    if (own->lost) {
      own->lost = false;
      changes.push_back({id, false});
    }
  }
  for (s_sounder& s : m_sounders)
    if (!s.lost && *m_clock - s.since.value_or(*m_clock) > limit) {
      s.lost = true;
      changes.push_back({s.id, true});
    }
  return changes;
}

void s_replay_liveness::restart(uint64_t stamp, std::vector<s_change>& changes) {
  m_clock = stamp;
  for (s_sounder& s : m_sounders) {
    s.since = stamp;
    s.has_line = false;
    if (s.lost) {
      s.lost = false;
      changes.push_back({s.id, false});
    }
  }
}

void s_replay_liveness::clear() {
  m_sounders.clear();
  m_clock.reset();
}

} // namespace s_core
