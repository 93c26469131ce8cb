// How many sessions each address has opened lately: what a full server goes
// by when it makes room for a newcomer.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <map>
#include <string>

#include "devices/fleetcast/s_session_openings.h"

using namespace s_core::s_devices;

// Over any run of openings from a few addresses and ticks: an address counts
// the sessions it opened since it was last quiet for the forget time, and
// one quiet that long counts none.
RC_GTEST_PROP(session_openings, each_address_counts_what_it_opened_since_it_was_last_quiet, ()) {
  s_session_openings openings;
  std::map<std::string, unsigned> opened, quiet;
  const int steps = *rc::gen::inRange(1, 200);
  for (int i = 0; i < steps; ++i) {
    if (*rc::gen::inRange(0, 3) == 0) {
      const unsigned ms = *rc::gen::inRange(0u, 2 * s_session_openings::forget_ms);
      openings.tick(ms);
      for (auto& [address, q] : quiet) {
        q = std::min(s_session_openings::forget_ms, q + ms);
        if (q >= s_session_openings::forget_ms)
          opened[address] = 0;
      }
    } else {
      const std::string address = "10.0.0." + std::to_string(*rc::gen::inRange(1, 6));
      openings.opened(address);
      ++opened[address];
      quiet[address] = 0;
    }
  }
  for (const auto& [address, n] : opened)
    RC_ASSERT(openings.count(address) == n);
  RC_ASSERT(openings.count("10.0.0.9") == 0u);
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
