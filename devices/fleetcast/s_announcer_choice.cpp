/*
 * Keeps up to 128 announcers in m_entries, each with quiet times that tick() ages. Each also
 * carries failure and arrival numbers drawn from ever-growing counters, so a larger number means
 * later. When the list is full, heard() asks make_room() to push out the least likely server.
 * remember() keeps pushed-out entries that carry a failure, early closes or a hold, so a returning
 * address gets them back. ranked() and another_serves_lines() read only m_entries; has_failed(),
 * failed() and closed_early() also reach the remembered ones.
 */
#include "devices/fleetcast/s_announcer_choice.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace s_core::s_devices {
namespace {

// How unlikely an entry is to serve, for making room: one whose frames
// arrive last, then one that has failed before one that has not, the
// latest failure first, then the newest. How quiet it is counts for
// nothing: a real server announces less often than a flood of strangers.
auto unlikeliness(const auto& e, unsigned recent_ms) {
  // Tuples compare left to right and true sorts after false, so a larger tuple is a less likely
  // server.
  return std::make_tuple(e.frames_quiet_ms > recent_ms, e.failure != 0, e.failure, e.arrival);
}

} // namespace

const s_announcer_choice::s_entry* s_announcer_choice::find(const std::string& address) const {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const s_entry& e) { return e.address == address; });
  return found == m_entries.end() ? nullptr : &*found;
}

s_announcer_choice::s_entry* s_announcer_choice::find(const std::string& address) {
  return const_cast<s_entry*>(std::as_const(*this).find(address));
}

std::vector<s_announcer_choice::s_entry>::iterator
s_announcer_choice::find_remembered(const std::string& address) {
  return std::find_if(m_remembered.begin(), m_remembered.end(),
                      [&](const s_entry& e) { return e.address == address; });
}

void s_announcer_choice::heard(const std::string& address) {
  if (s_entry* known = find(address)) {
    known->quiet_ms = 0;
    return;
  }
  s_entry entry;
  if (const auto was = find_remembered(address); was != m_remembered.end()) {
    // A returning address gets back its failure, arrival number and quiet times, so being pushed
    // out and heard again does not make it look new.
    entry = std::move(*was);
    m_remembered.erase(was);
  } else {
    entry.address = address;
    // Each new address takes the next arrival number, so no two entries tie and ranked() gets a
    // total order.
    entry.arrival = ++m_arrivals;
  }
  entry.quiet_ms = 0;
  if (m_entries.size() < capacity) {
    m_entries.push_back(std::move(entry));
    return;
  }
  if (!make_room(entry))
    remember(std::move(entry));
}

bool s_announcer_choice::make_room(s_entry& entry) {
  const auto victim =
      std::max_element(m_entries.begin(), m_entries.end(), [](const s_entry& a, const s_entry& b) {
        return unlikeliness(a, recent_ms) < unlikeliness(b, recent_ms);
      });
  // Ties keep the old entry. A fresh stranger ranks (true, false, 0, newest), above any frameless
  // entry that has not failed, so it can push out only a frameless one that has failed.
  if (unlikeliness(entry, recent_ms) >= unlikeliness(*victim, recent_ms))
    return false;
  s_entry out = std::exchange(*victim, std::move(entry));
  remember(std::move(out));
  return true;
}

// Only what would rank it again is worth keeping.
void s_announcer_choice::remember(s_entry entry) {
  if (!entry.remembered())
    return;
  // At 256 the oldest remembered entry gives way to this one.
  if (m_remembered.size() >= remembered_capacity)
    m_remembered.erase(m_remembered.begin());
  m_remembered.push_back(std::move(entry));
}

void s_announcer_choice::sent_frame(const std::string& address) {
  if (s_entry* known = find(address))
    known->frames_quiet_ms = 0;
}

void s_announcer_choice::sent_state(const std::string& address) {
  if (s_entry* known = find(address)) {
    known->frames_quiet_ms = 0;
    known->state_quiet_ms = 0;
  }
}

void s_announcer_choice::sent_line(const std::string& address) {
  if (s_entry* known = find(address)) {
    known->frames_quiet_ms = 0;
    known->lines_quiet_ms = 0;
  }
}

bool s_announcer_choice::has_failed(const std::string& address) const {
  if (const s_entry* known = find(address))
    return known->failure != 0;
  return std::any_of(m_remembered.begin(), m_remembered.end(),
                     [&](const s_entry& e) { return e.address == address && e.failure != 0; });
}

void s_announcer_choice::failed(const std::string& address) {
  if (s_entry* known = find(address))
    known->failure = ++m_failures;
  else if (const auto was = find_remembered(address); was != m_remembered.end())
    was->failure = ++m_failures;
}

bool s_announcer_choice::closed_early(const std::string& address) {
  s_entry* known = find(address);
  if (!known) {
    const auto was = find_remembered(address);
    known = was == m_remembered.end() ? nullptr : &*was;
  }
  if (!known)
    return false;
  // Capped at closes_to_fail. The first early close counts 1 and returns false, and the second
  // reaches 2 and stamps a failure. Each later one stamps a newer failure again.
  known->early_closes = uint8_t(std::min<unsigned>(known->early_closes + 1u, closes_to_fail));
  if (known->early_closes < closes_to_fail)
    return false;
  known->failure = ++m_failures;
  return true;
}

void s_announcer_choice::sent_no_lines(const std::string& address) {
  failed(address);
  // Only a listed entry is held back; a remembered one is just marked failed.
  if (s_entry* known = find(address))
    known->lineless_ms = 0;
}

void s_announcer_choice::served(const std::string& address) {
  if (s_entry* known = find(address)) {
    known->failure = 0;
    known->early_closes = 0;
    // Setting lineless_ms to its limit ends any hold at once.
    known->lineless_ms = lineless_hold_ms;
  }
}

void s_announcer_choice::tick(unsigned elapsed_ms) {
  // Saturating: a station may run for years.
  const auto add = [&](unsigned& counter, unsigned limit) {
    // Neither the counter nor the step exceeds the limit, so the sum stays below twice 60000 and
    // cannot overflow.
    counter = std::min(limit, counter + std::min(elapsed_ms, limit));
  };
  for (std::vector<s_entry>* list : {&m_entries, &m_remembered}) {
    for (s_entry& e : *list) {
      add(e.quiet_ms, forget_ms);
      add(e.frames_quiet_ms, forget_ms);
      add(e.state_quiet_ms, forget_ms);
      add(e.lines_quiet_ms, forget_ms);
      add(e.lineless_ms, lineless_hold_ms);
    }
    // Remembered entries age and are forgotten like listed ones, so their failures last only while
    // their address keeps announcing.
    std::erase_if(*list, [](const s_entry& e) { return e.quiet_ms >= forget_ms; });
  }
}

std::vector<std::string> s_announcer_choice::ranked(bool untried_only) const {
  // false sorts first, so entries that never failed come first, then the oldest failure number. In
  // each recency test, seen lately comes before stale.
  const auto rank = [](const s_entry& e) {
    // Never failed first, then the longest ago; its lines seen, its state
    // seen, frames arriving; heard first.
    return std::make_tuple(e.failure != 0, e.failure, e.lines_quiet_ms > recent_ms,
                           e.state_quiet_ms > recent_ms, e.frames_quiet_ms > recent_ms, e.arrival);
  };
  const auto held = [](const s_entry& e) { return e.lineless_ms < lineless_hold_ms; };
  std::vector<const s_entry*> chosen;
  for (const s_entry& e : m_entries)
    if (e.quiet_ms <= recent_ms && !(untried_only && e.failure != 0))
      chosen.push_back(&e);
  // Held entries are dropped only when an unheld one remains, so a station with no other choice
  // still gets them.
  if (std::any_of(chosen.begin(), chosen.end(), [&](const s_entry* e) { return !held(*e); }))
    std::erase_if(chosen, [&](const s_entry* e) { return held(*e); });
  std::sort(chosen.begin(), chosen.end(),
            [&](const s_entry* a, const s_entry* b) { return rank(*a) < rank(*b); });
  std::vector<std::string> addresses;
  addresses.reserve(chosen.size());
  for (const s_entry* e : chosen)
    addresses.push_back(e->address);
  return addresses;
}

bool s_announcer_choice::another_serves_lines(const std::string& followed, bool followed_sent_none) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const s_entry& e) {
    if (e.address == followed || e.quiet_ms > recent_ms)
      return false;
    // Either its lines were seen lately, or the followed one sent none and this one has not failed
    // and is not held back.
    return e.lines_quiet_ms <= recent_ms ||
           (followed_sent_none && e.failure == 0 && e.lineless_ms >= lineless_hold_ms);
  });
}

} // namespace s_core::s_devices
