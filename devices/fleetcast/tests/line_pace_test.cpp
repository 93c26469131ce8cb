// How long a client waits for its server's next echo line before it tells
// their loss.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>

#include "devices/fleetcast/s_line_pace.h"

using s_core::s_devices::s_line_pace;

namespace {

unsigned pace_bound(unsigned period_ms) {
  return std::clamp(s_line_pace::periods * period_ms, s_line_pace::floor_ms, s_line_pace::ceiling_ms);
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

// Whatever the period and however many lines each ping brings, the loss is
// told after three periods within the floor and ceiling. A gap between
// pings (the ship stopped a while) is a period when it is shorter than
// that, and no period when it is long enough to have been told a loss (a
// cable pulled): the next loss is then told as soon as before.
RC_GTEST_PROP(line_pace, the_loss_comes_after_three_periods_and_a_loss_is_no_period, ()) {
  const unsigned period = *rc::gen::inRange(20u, 6000u);
  const unsigned per_ping = *rc::gen::inRange(1u, 9u);
  const unsigned gap = *rc::gen::inRange(period, 60000u);
  s_line_pace pace;
  uint64_t at = pings_of(pace, 5000, period, per_ping, 3 + s_line_pace::unknown_ms / period);
  RC_ASSERT(pace.loss_after_ms() == pace_bound(period));
  pings_of(pace, at - period + gap, period, per_ping, 4);
  RC_ASSERT(pace.loss_after_ms() == pace_bound(gap < pace_bound(period) ? gap : period));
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
