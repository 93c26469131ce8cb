#include "devices/fleetcast/s_announcer_choice.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace s_core::s_devices {

const s_announcer_choice::s_entry* s_announcer_choice::find(const std::string& address) const {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const s_entry& e) { return e.address == address; });
  return found == m_entries.end() ? nullptr : &*found;
}

s_announcer_choice::s_entry* s_announcer_choice::find(const std::string& address) {
  return const_cast<s_entry*>(std::as_const(*this).find(address));
}

void s_announcer_choice::heard(const std::string& address) {
  if (s_entry* known = find(address)) {
    known->quiet_ms = 0;
    return;
  }
  s_entry entry;
  entry.address = address;
  entry.arrival = ++m_arrivals;
  if (m_entries.size() < capacity) {
    m_entries.push_back(std::move(entry));
    return;
  }
  // Room is made from those whose frames do not arrive, the one quiet
  // longest, the newest among equals: a flood of new addresses pushes out
  // its own before an announcer that was there first.
  const auto rank = [](const s_entry& e) {
    return std::make_tuple(e.frames_quiet_ms > recent_ms, e.quiet_ms, e.arrival);
  };
  *std::max_element(m_entries.begin(), m_entries.end(),
                    [&](const s_entry& a, const s_entry& b) { return rank(a) < rank(b); }) = std::move(entry);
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

bool s_announcer_choice::has_failed(const std::string& address) const {
  const s_entry* known = find(address);
  return known && known->failure != 0;
}

void s_announcer_choice::failed(const std::string& address) {
  if (s_entry* known = find(address))
    known->failure = ++m_failures;
}

void s_announcer_choice::served(const std::string& address) {
  if (s_entry* known = find(address))
    known->failure = 0;
}

void s_announcer_choice::tick(unsigned elapsed_ms) {
  // Saturating: a station may run for years.
  const auto add = [&](unsigned& counter) {
    counter = std::min(forget_ms, counter + std::min(elapsed_ms, forget_ms));
  };
  for (s_entry& e : m_entries) {
    add(e.quiet_ms);
    add(e.frames_quiet_ms);
    add(e.state_quiet_ms);
  }
  std::erase_if(m_entries, [](const s_entry& e) { return e.quiet_ms >= forget_ms; });
}

std::vector<std::string> s_announcer_choice::ranked(bool untried_only) const {
  const auto rank = [](const s_entry& e) {
    // Never failed first, then the longest ago; its state seen, frames
    // arriving; heard first.
    return std::make_tuple(e.failure != 0, e.failure, e.state_quiet_ms > recent_ms,
                           e.frames_quiet_ms > recent_ms, e.arrival);
  };
  std::vector<const s_entry*> chosen;
  for (const s_entry& e : m_entries)
    if (e.quiet_ms <= recent_ms && !(untried_only && e.failure != 0))
      chosen.push_back(&e);
  std::sort(chosen.begin(), chosen.end(),
            [&](const s_entry* a, const s_entry* b) { return rank(*a) < rank(*b); });
  std::vector<std::string> addresses;
  addresses.reserve(chosen.size());
  for (const s_entry* e : chosen)
    addresses.push_back(e->address);
  return addresses;
}

} // namespace s_core::s_devices
