// How many sessions each address has opened lately: what a full server goes
// by when it makes room for a newcomer.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "devices/fleetcast/s_session_openings.h"

using namespace s_core::s_devices;

namespace {

// The sessions an address opened since it was last quiet for the forget
// time, from the times of its openings: none once it has been that quiet.
unsigned opened_lately(const std::vector<uint64_t>& times, uint64_t now) {
  if (times.empty() || now - times.back() >= s_session_openings::forget_ms)
    return 0;
  unsigned n = 1;
  for (size_t i = times.size() - 1; i > 0 && times[i] - times[i - 1] < s_session_openings::forget_ms; --i)
    ++n;
  return n;
}

} // namespace

// Over any run of openings and ticks from a few addresses or a flood of
// them: an address counts the sessions it opened since it was last quiet
// for the forget time, never more; while no more addresses have been opening
// than the list holds, exactly that; and one that opened since the last
// tick is never pushed out by fewer newcomers than the list holds.
RC_GTEST_PROP(session_openings, each_address_counts_what_it_opened_since_it_was_last_quiet, ()) {
  s_session_openings openings;
  std::map<std::string, std::vector<uint64_t>> times; // every opening, in station time
  std::set<std::string> since_tick;
  uint64_t now = 0;
  bool overflowed = false; // more addresses opening at once than the list holds
  const int pool = *rc::gen::element(5, 60, 100);
  const int steps = *rc::gen::inRange(1, 400);
  for (int i = 0; i < steps; ++i) {
    if (*rc::gen::inRange(0, 4) == 0) {
      const unsigned ms = *rc::gen::inRange(0u, 2 * s_session_openings::forget_ms);
      RC_LOG() << ms << " ms pass\n";
      openings.tick(ms);
      now += ms;
      since_tick.clear();
    } else {
      const std::string address = "10.0." + std::to_string(*rc::gen::inRange(0, pool));
      RC_LOG() << address << " opens a session\n";
      openings.opened(address);
      times[address].push_back(now);
      since_tick.insert(address);
      const auto opening = std::count_if(times.begin(), times.end(), [&](const auto& t) {
        return now - t.second.back() < s_session_openings::forget_ms;
      });
      overflowed = overflowed || size_t(opening) > s_session_openings::capacity;
    }
    for (const auto& [address, t] : times) {
      const unsigned lately = opened_lately(t, now);
      RC_ASSERT(openings.count(address) <= lately);
      if (!overflowed)
        RC_ASSERT(openings.count(address) == lately);
      if (since_tick.size() <= s_session_openings::capacity && since_tick.contains(address))
        RC_ASSERT(openings.count(address) >= 1u);
    }
  }
  RC_ASSERT(openings.count("10.1.0.9") == 0u);
}

// A flood of addresses keeps the list bounded: the one quiet longest makes
// room, and an address that keeps opening keeps its count.
TEST(session_openings, bounded_by_the_address_quiet_longest) {
  s_session_openings openings;
  for (int i = 0; i < 1000; ++i) {
    if (i % 10 == 0) {
      openings.tick(100);
      openings.opened("10.0.0.5");
    }
    openings.opened("198.18." + std::to_string(i / 250) + "." + std::to_string(i % 250));
  }
  EXPECT_EQ(openings.count("10.0.0.5"), 100u);
  size_t known = 0;
  for (int i = 0; i < 1000; ++i)
    known += openings.count("198.18." + std::to_string(i / 250) + "." + std::to_string(i % 250));
  EXPECT_EQ(known, s_session_openings::capacity - 1);
}
