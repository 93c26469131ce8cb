// Which announcers a client that follows none tries, the likeliest first.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "devices/fleetcast/s_announcer_choice.h"

using namespace s_core::s_devices;

namespace {

// Announcers heard in the order given, then what the case does to them.
struct s_choice_case {
  const char* name;
  std::vector<std::string> heard;
  std::function<void(s_announcer_choice&)> then;
  std::string chosen;
  std::string chosen_untried; // ranked(true)'s first
};

// The one tried first; empty when none is.
std::string first(const std::vector<std::string>& ranked) {
  return ranked.empty() ? std::string() : ranked.front();
}

} // namespace

TEST(announcer_choice, untried_first_then_the_longest_failed_then_state_then_frames_then_the_first_heard) {
  const std::vector<s_choice_case> cases = {
      {"nobody", {}, [](s_announcer_choice&) {}, "", ""},
      {"the first heard", {"10.0.0.9", "10.0.0.5"}, [](s_announcer_choice&) {}, "10.0.0.9", "10.0.0.9"},
      {"frames arrive from the later one",
       {"10.0.0.9", "10.0.0.5"},
       [](s_announcer_choice& c) { c.sent_frame("10.0.0.5"); },
       "10.0.0.5",
       "10.0.0.5"},
      {"frames from one that announces nothing count for nothing",
       {"10.0.0.9", "10.0.0.5"},
       [](s_announcer_choice& c) {
         c.sent_frame("10.0.0.7");
         c.heard("10.0.0.7");
       },
       "10.0.0.9",
       "10.0.0.9"},
      {"one that failed goes after the others, even with frames",
       {"10.0.0.9", "10.0.0.5"},
       [](s_announcer_choice& c) {
         c.sent_frame("10.0.0.9");
         c.failed("10.0.0.9");
       },
       "10.0.0.5",
       "10.0.0.5"},
      {"all failed: the one that failed longest ago",
       {"10.0.0.9", "10.0.0.5"},
       [](s_announcer_choice& c) {
         c.failed("10.0.0.5");
         c.failed("10.0.0.9");
       },
       "10.0.0.5",
       ""},
      {"tried again and failed again: the other's turn",
       {"10.0.0.9", "10.0.0.5"},
       [](s_announcer_choice& c) {
         c.failed("10.0.0.5");
         c.failed("10.0.0.9");
         c.failed("10.0.0.5");
       },
       "10.0.0.9",
       ""},
      {"served since its failure: untried again",
       {"10.0.0.9", "10.0.0.5"},
       [](s_announcer_choice& c) {
         c.failed("10.0.0.9");
         c.served("10.0.0.9");
       },
       "10.0.0.9",
       "10.0.0.9"},
      {"one no longer announcing is not chosen",
       {"10.0.0.9"},
       [](s_announcer_choice& c) {
         c.tick(s_announcer_choice::recent_ms - 1000);
         c.heard("10.0.0.5");
         c.tick(2000);
       },
       "10.0.0.5",
       "10.0.0.5"},
      {"its state seen goes before frames arriving",
       {"10.0.0.9", "10.0.0.7", "10.0.0.5"},
       [](s_announcer_choice& c) {
         c.sent_frame("10.0.0.9");
         c.sent_state("10.0.0.5");
       },
       "10.0.0.5",
       "10.0.0.5"},
      {"a state seen does not lift one that failed",
       {"10.0.0.9", "10.0.0.5"},
       [](s_announcer_choice& c) {
         c.sent_state("10.0.0.5");
         c.failed("10.0.0.5");
       },
       "10.0.0.9",
       "10.0.0.9"},
      {"frames that stopped count for nothing",
       {"10.0.0.9", "10.0.0.5"},
       [](s_announcer_choice& c) {
         c.sent_frame("10.0.0.5");
         c.tick(s_announcer_choice::recent_ms + 1000);
         c.heard("10.0.0.9");
         c.heard("10.0.0.5");
       },
       "10.0.0.9",
       "10.0.0.9"},
  };
  for (const s_choice_case& c : cases) {
    SCOPED_TRACE(c.name);
    s_announcer_choice choice;
    for (const std::string& address : c.heard)
      choice.heard(address);
    c.then(choice);
    EXPECT_EQ(first(choice.ranked(false)), c.chosen);
    EXPECT_EQ(first(choice.ranked(true)), c.chosen_untried);
  }
}

// A flood of forged addresses neither grows the list nor pushes out an
// announcer that keeps announcing; one forgotten loses its failures.
TEST(announcer_choice, bounded_and_forgetting) {
  s_announcer_choice choice;
  choice.heard("10.0.0.5");
  choice.failed("10.0.0.5");
  for (int i = 0; i < 1000; ++i) {
    if (i % 50 == 0) {
      choice.tick(1000);
      choice.heard("10.0.0.5");
    }
    const std::string forged = "198.18." + std::to_string(i / 250) + "." + std::to_string(i % 250);
    choice.heard(forged);
    choice.failed(forged);
  }
  // Everyone failed; 10.0.0.5 failed before any of the forgers.
  EXPECT_EQ(first(choice.ranked(false)), "10.0.0.5");
  // Quiet for a minute: forgotten, so heard anew it is untried.
  choice.tick(s_announcer_choice::forget_ms);
  EXPECT_EQ(first(choice.ranked(false)), "");
  choice.heard("10.0.0.5");
  EXPECT_EQ(first(choice.ranked(true)), "10.0.0.5");
}

// Whether one has failed the station: until it serves it, or is forgotten.
TEST(announcer_choice, a_failure_lasts_until_it_serves) {
  s_announcer_choice choice;
  EXPECT_FALSE(choice.has_failed("10.0.0.5"));
  choice.failed("10.0.0.5"); // not heard yet: nothing to remember
  EXPECT_FALSE(choice.has_failed("10.0.0.5"));
  choice.heard("10.0.0.5");
  choice.failed("10.0.0.5");
  EXPECT_TRUE(choice.has_failed("10.0.0.5"));
  choice.heard("10.0.0.5");
  EXPECT_TRUE(choice.has_failed("10.0.0.5"));
  choice.served("10.0.0.5");
  EXPECT_FALSE(choice.has_failed("10.0.0.5"));
  choice.failed("10.0.0.5");
  choice.tick(s_announcer_choice::forget_ms);
  EXPECT_FALSE(choice.has_failed("10.0.0.5"));
}

// A flood of strangers at up to twice the list's size announces every
// second, and each one tried fails the client (it refuses, stays silent or
// closes again and again); the real server announces every 3 s from a
// generated moment. A client that tries what the list offers at every
// second is offered the server within 15 s of its first announce, and never
// loses it from the offer for being quieter than the strangers; a stranger
// that failed is still known to have failed when it is heard again, however
// often the flood pushed it out.
RC_GTEST_PROP(announcer_choice, a_flood_of_strangers_never_pushes_out_the_real_server, ()) {
  const int strangers = *rc::gen::inRange(0, int(2 * s_announcer_choice::capacity));
  const int server_from = *rc::gen::inRange(0, 10);
  const std::string server = "10.0.0.1";
  RC_LOG() << strangers << " strangers announce every second; the server from " << server_from
           << " s, every 3 s\n";
  s_announcer_choice choice;
  std::set<std::string> failed;
  int offered_at = -1;
  for (int second = 0; second < server_from + 20; ++second) {
    for (int i = 0; i < strangers; ++i) {
      const std::string stranger = "198.18." + std::to_string(i / 250) + "." + std::to_string(i % 250);
      choice.heard(stranger);
      if (failed.contains(stranger))
        RC_ASSERT(choice.has_failed(stranger));
    }
    if (second >= server_from && (second - server_from) % 3 == 0)
      choice.heard(server);
    // Tried at once when untried, every six seconds when failed.
    for (const std::string& address : choice.ranked(second % 6 != 0)) {
      if (address == server) {
        if (offered_at < 0)
          RC_LOG() << "the server offered at " << second << " s\n";
        offered_at = offered_at < 0 ? second : offered_at;
        continue;
      }
      failed.insert(address);
      choice.failed(address);
    }
    const std::vector<std::string> all = choice.ranked(false);
    if (offered_at >= 0)
      RC_ASSERT(std::find(all.begin(), all.end(), server) != all.end());
    choice.tick(1000);
  }
  RC_ASSERT(offered_at >= 0);
  RC_ASSERT(offered_at - server_from <= 15);
}

// Closing before the state: once is a full server turning a newcomer away,
// twice in a row a failure; serving in between starts the count anew.
TEST(announcer_choice, closes_before_the_state_fail_an_announcer_when_repeated) {
  s_announcer_choice choice;
  choice.heard("10.0.0.5");
  EXPECT_FALSE(choice.closed_early("10.0.0.5"));
  EXPECT_FALSE(choice.has_failed("10.0.0.5"));
  choice.served("10.0.0.5");
  EXPECT_FALSE(choice.closed_early("10.0.0.5")) << "served in between";
  EXPECT_TRUE(choice.closed_early("10.0.0.5"));
  EXPECT_TRUE(choice.has_failed("10.0.0.5"));
  EXPECT_TRUE(choice.ranked(true).empty());
}

// One given up for sending no echo line is not offered again while another
// announces, and is no reason to give up a server; one whose lines are seen
// on the group is.
TEST(announcer_choice, one_given_up_for_no_lines_waits_and_lines_on_the_group_show_who_serves_them) {
  s_announcer_choice choice;
  choice.heard("10.0.0.5");
  choice.heard("10.0.0.6");
  EXPECT_FALSE(choice.another_serves_lines("10.0.0.5", false)) << "the other's lines are not seen";
  EXPECT_TRUE(choice.another_serves_lines("10.0.0.5", true))
      << "the followed one sent none; the other is untried";
  choice.sent_no_lines("10.0.0.6");
  EXPECT_FALSE(choice.another_serves_lines("10.0.0.5", true));
  EXPECT_EQ(choice.ranked(false), std::vector<std::string>{"10.0.0.5"});
  choice.sent_line("10.0.0.6");
  EXPECT_TRUE(choice.another_serves_lines("10.0.0.5", false));
  choice.tick(s_announcer_choice::lineless_hold_ms);
  choice.heard("10.0.0.5");
  choice.heard("10.0.0.6");
  EXPECT_EQ(choice.ranked(false), (std::vector<std::string>{"10.0.0.5", "10.0.0.6"})) << "held no longer";
  EXPECT_FALSE(choice.another_serves_lines("10.0.0.5", false)) << "its lines stopped";
}
