// Whose announces a station goes by: what a newcomer must do before it is
// probed, for a client, a server and a forced server, and what the probe's
// answer changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/fleetcast/s_announce_watch.h"

using namespace s_core::s_devices;
using e_role = s_announce_watch::e_role;
using e_heard = s_announce_watch::e_heard;

namespace {

// Periods of three one-second ticks; in each, the addresses the period's
// announces come from. Returns the periods (from 0) at whose ticks a probe
// was asked for.
std::vector<int> run(s_announce_watch& watch, e_role role,
                     const std::vector<std::vector<std::string>>& periods) {
  std::vector<int> probes;
  for (size_t p = 0; p < periods.size(); ++p) {
    for (const std::string& address : periods[p])
      watch.heard(address);
    for (int second = 0; second < 3; ++second)
      if (watch.tick(1000, role))
        probes.push_back(int(p));
  }
  return probes;
}

std::vector<std::vector<std::string>> repeated(std::vector<std::string> announcers, int periods) {
  return std::vector<std::vector<std::string>>(size_t(periods), announcers);
}

} // namespace

TEST(announce_watch, the_first_announcer_is_followed_and_others_are_candidates) {
  s_announce_watch watch;
  EXPECT_EQ(watch.heard("10.0.0.5"), e_heard::first);
  EXPECT_EQ(watch.heard("10.0.0.5"), e_heard::followed);
  EXPECT_EQ(watch.heard("10.0.0.6"), e_heard::newcomer);
  EXPECT_EQ(watch.heard("10.0.0.6"), e_heard::candidate);
  // Another newcomer takes the candidate's place and starts anew.
  EXPECT_EQ(watch.heard("10.0.0.7"), e_heard::newcomer);
  EXPECT_EQ(watch.heard("10.0.0.6"), e_heard::newcomer);
  EXPECT_EQ(watch.followed(), "10.0.0.5");
  EXPECT_EQ(watch.candidate(), "10.0.0.6");
  watch.follow({});
  EXPECT_EQ(watch.heard("10.0.0.6"), e_heard::first);
}

TEST(announce_watch, a_newcomer_is_probed_only_after_announcing_in_a_row_and_as_the_role_allows) {
  const std::string own = "10.0.0.1", server = "10.0.0.5", other = "10.0.0.6";
  struct s_case {
    const char* name;
    e_role role;
    std::string followed;
    std::vector<std::vector<std::string>> periods;
    std::vector<int> probes;
  } const cases[] = {
      {"server, one announce", e_role::server, own, {{other}, {}, {}, {}, {}}, {}},
      {"server, three announces", e_role::server, own, {{other}, {other}, {other}, {}, {}, {}}, {}},
      {"server, four in a row", e_role::server, own, repeated({own, other}, 6), {3}},
      {"server, four with one lost",
       e_role::server,
       own,
       {{other}, {other}, {}, {other}, {other}, {}, {}},
       {3}},
      {"server, two lost in a row end the streak",
       e_role::server,
       own,
       {{other}, {other}, {}, {}, {other}, {other}, {other}},
       {}},
      {"forced server", e_role::forced_server, own, repeated({own, other}, 10), {}},
      {"client, while its server announces", e_role::client, server, repeated({server, other}, 10), {}},
      {"client, once its server is silent",
       e_role::client,
       server,
       {{server, other}, {server, other}, {other}, {other}, {other}, {other}},
       {3}},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    s_announce_watch watch;
    watch.follow(c.followed);
    EXPECT_EQ(run(watch, c.role, c.periods), c.probes);
  }
}

TEST(announce_watch, the_probes_answer_decides_and_a_refusal_starts_the_streak_anew) {
  s_announce_watch watch;
  watch.follow("10.0.0.1");
  ASSERT_EQ(run(watch, e_role::server, repeated({"10.0.0.6"}, 4)), std::vector{3});
  // An answer for another address, or none asked for, changes nothing.
  EXPECT_FALSE(watch.probed("10.0.0.7", true));
  EXPECT_FALSE(watch.probed("10.0.0.6", false));
  EXPECT_FALSE(watch.probed("10.0.0.6", true));
  // Refused: three more periods before the next probe.
  EXPECT_EQ(run(watch, e_role::server, repeated({"10.0.0.6"}, 4)), std::vector{3});
  EXPECT_TRUE(watch.probed("10.0.0.6", true));
  watch.follow("10.0.0.6");
  EXPECT_EQ(watch.heard("10.0.0.6"), e_heard::followed);
  EXPECT_TRUE(watch.candidate().empty());
}
