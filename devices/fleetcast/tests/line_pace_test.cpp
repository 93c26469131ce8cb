// How long a client waits for its server's next echo line before it tells
// their loss.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <string>

#include "devices/fleetcast/s_line_pace.h"

using s_core::s_devices::s_line_pace;

namespace {

// What a client may wait for at most: never less than the floor (a fast
// pinger's lines pass a loaded machine in bursts), never more than the
// ceiling (a deep sounder's pings).
unsigned bound(uint64_t ms) {
  return unsigned(std::clamp<uint64_t>(ms, s_line_pace::floor_ms, s_line_pace::ceiling_ms));
}

// A ping's lines, `per_ping` of them at once (several transceivers and
// channels), every `period_ms` from `from_ms`, `pings` times: the time after
// the last.
uint64_t pings_of(s_line_pace& pace, uint64_t from_ms, unsigned period_ms, unsigned per_ping,
                  unsigned pings) {
  uint64_t at = from_ms;
  for (unsigned ping = 0; ping < pings; ++ping, at += period_ms)
    for (unsigned line = 0; line < per_ping; ++line)
      pace.line(at);
  return at;
}

} // namespace

// A pinger seen from outside: its period, the spread of its lines (jitter,
// a loaded machine passing them on late and in bursts), pings lost on the
// way, and a pause of any length. No loss is told while the lines come as
// they have been coming, and a stop is told within three of the pinger's
// longest gaps (within the floor and the ceiling), however many pings were
// lost; a pause that was told a loss changes nothing after it.
RC_GTEST_PROP(line_pace, no_loss_is_told_while_lines_come_and_a_stop_is_told_within_three_periods, ()) {
  const unsigned period = *rc::gen::inRange(20u, 6000u);
  const unsigned per_ping = *rc::gen::inRange(1u, 5u);
  const unsigned jitter = *rc::gen::inRange(0u, period / 4 + 1);
  const unsigned stall = *rc::gen::inRange(0u, std::min(period / 2, 1500u) + 1);
  const unsigned lose_one_in = *rc::gen::element(0u, 3u, 10u, 40u); // 0: none lost
  const unsigned pause = *rc::gen::inRange(0u, 60000u);
  RC_LOG() << "pinging every " << period << " ms, " << per_ping << " lines a ping, jitter up to " << jitter
           << " ms, held up to " << stall << " ms by a loaded machine, "
           << (lose_one_in != 0 ? "one ping in " + std::to_string(lose_one_in) + " may be lost" : "none lost")
           << "\n";
  // The longest gap between the lines of two pings in a row.
  const unsigned longest = period + 2 * jitter + stall;
  const unsigned told_by = bound(3 * longest);

  s_line_pace pace;
  uint64_t delivered = 0; // when the machine last passed a line on
  uint64_t last_line = 0;
  bool lost_since = false;
  unsigned pings = 0;
  // One ping at `at`: its lines, or none when lost; with `checked`, no
  // line comes later than the limit it was waited for with.
  const auto ping = [&](uint64_t at, bool checked, bool may_lose) {
    ++pings;
    if (may_lose && lose_one_in != 0 && pings % lose_one_in == 0 && *rc::gen::arbitrary<bool>()) {
      RC_LOG() << "the ping of " << at << " ms is lost\n";
      lost_since = true;
      return;
    }
    delivered =
        std::max(delivered, at + *rc::gen::inRange(0u, jitter + 1) + *rc::gen::inRange(0u, stall + 1));
    for (unsigned line = 0; line < per_ping; ++line) {
      if (checked && !lost_since)
        RC_ASSERT(delivered - last_line < pace.loss_after_ms());
      pace.line(delivered, lost_since);
      lost_since = false;
      last_line = delivered;
    }
    if (checked)
      RC_ASSERT(pace.loss_after_ms() <= told_by);
  };
  // Until three seconds of lines are known the limit is the unknown one;
  // then every ping is checked, until the client remembers no other gaps.
  const unsigned known_after = 2 * s_line_pace::unknown_ms / period + 4;
  uint64_t at = 10000;
  for (unsigned n = 0; n < known_after + 2 * s_line_pace::gaps_kept; ++n, at += period)
    ping(at, n > known_after, true);

  const uint64_t before = last_line;
  const unsigned limit = pace.loss_after_ms();
  at += pause;
  ping(at, false, false);
  const uint64_t stopped = last_line - before;
  const bool told = stopped >= limit;
  RC_LOG() << "the lines stop " << stopped << " ms (" << (told ? "" : "not ") << "told, limit " << limit
           << " ms)\n";
  for (unsigned n = 0; n < 4; ++n) {
    at += period;
    ping(at, false, true);
  }
  RC_ASSERT(pace.loss_after_ms() <= (told ? told_by : bound(3 * std::max<uint64_t>(longest, stopped))));
}

TEST(line_pace, until_three_seconds_of_lines_are_known_and_after_a_reset_the_limit_is_the_unknown_one) {
  s_line_pace pace;
  EXPECT_EQ(pace.loss_after_ms(), s_line_pace::unknown_ms);
  pace.line(1000);
  EXPECT_EQ(pace.loss_after_ms(), s_line_pace::unknown_ms) << "one line";
  pace.line(1100);
  EXPECT_EQ(pace.loss_after_ms(), s_line_pace::unknown_ms) << "a tenth of a second of lines";
  pings_of(pace, 1200, 100, 1, 29);
  EXPECT_EQ(pace.loss_after_ms(), s_line_pace::floor_ms) << "three seconds of them";
  pace.reset();
  pace.line(9000);
  EXPECT_EQ(pace.loss_after_ms(), s_line_pace::unknown_ms);
}

// A pinger that slows down for good is followed once two of its new gaps
// have come; a deep sounder's pings are waited for no longer than the
// ceiling.
TEST(line_pace, a_slower_pace_is_taken_at_its_second_gap) {
  s_line_pace pace;
  uint64_t at = pings_of(pace, 0, 500, 2, 10);
  pace.line(at - 500 + 3000);
  EXPECT_EQ(pace.loss_after_ms(), s_line_pace::floor_ms);
  pace.line(at - 500 + 6000);
  EXPECT_EQ(pace.loss_after_ms(), 9000u);
  at = pings_of(pace, at - 500 + 6000 + 9000, 9000, 1, 3);
  EXPECT_EQ(pace.loss_after_ms(), s_line_pace::ceiling_ms);
}

// A case the property found: a 2,900 ms pinger whose first gap, held up by
// a loaded machine, was told a loss (the limit was the unknown one then);
// long after, a ping lost on the way and a pause told a loss. The early loss
// is no run that the pause goes on: the pinger has not slowed down, and the
// limit stays three of its gaps.
TEST(line_pace, a_pause_after_a_lost_ping_is_no_slower_pace_for_a_loss_long_past) {
  s_line_pace pace;
  pace.line(10000);
  pace.line(13188); // over the unknown limit: told a loss
  uint64_t at = pings_of(pace, 16088, 2900, 1, 60);
  const unsigned before = pace.loss_after_ms();
  EXPECT_EQ(before, 3 * 2900u);
  at += 2900;           // that ping is lost on the way
  pace.line(at, true);  // the next comes
  pace.line(at + 9141); // after a pause told a loss
  EXPECT_EQ(pace.loss_after_ms(), before) << "the pause taken for the pinger's new pace";
}
