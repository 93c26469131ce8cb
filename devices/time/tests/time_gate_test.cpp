#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "devices/time/s_time_gate.h"

using s_core::s_devices::s_time_gate;

namespace {

// Seconds 1..`seconds` of one-second ticks; an external time packet arrives
// just before the tick of every second listed. Answers the seconds that
// published the PC clock.
std::vector<int> run(s_time_gate& gate, int seconds, const std::set<int>& external = {}) {
  std::vector<int> published;
  for (int s = 1; s <= seconds; ++s) {
    if (external.count(s))
      gate.on_external_time();
    if (gate.tick(1000))
      published.push_back(s);
  }
  return published;
}

std::vector<int> range(int first, int last) {
  std::vector<int> v;
  for (int s = first; s <= last; ++s)
    v.push_back(s);
  return v;
}

} // namespace

TEST(time_gate, publishes_once_a_second_only_while_working) {
  s_time_gate gate;
  EXPECT_TRUE(run(gate, 3).empty());
  gate.begin_work();
  EXPECT_EQ(run(gate, 3), range(1, 3));
  // Ticks of 500 ms count as one tick per two calls, odd remainders carry.
  std::vector<bool> half;
  for (int i = 0; i < 4; ++i)
    half.push_back(gate.tick(500));
  EXPECT_EQ(half, (std::vector<bool>{false, true, false, true}));
  EXPECT_FALSE(gate.tick(300));
  EXPECT_FALSE(gate.tick(600));
  EXPECT_TRUE(gate.tick(100));
  gate.stop();
  EXPECT_TRUE(run(gate, 3).empty());
}

TEST(time_gate, external_time_silences_until_a_window_passes_without_it) {
  s_time_gate gate;
  gate.begin_work();
  // NMEA time every 5 s from second 1 to second 31: the PC clock stays silent.
  const std::set<int> every_fifth = {1, 6, 11, 16, 21, 26, 31};
  const std::vector<int> published = run(gate, 60, every_fifth);
  ASSERT_FALSE(published.empty());
  // Windows end at seconds 11, 22, 33, 44: the one ending at 44 saw nothing.
  EXPECT_EQ(published.front(), 44);
  EXPECT_EQ(published, range(44, 60));
  // External time stopped after 31: publishing resumed 13 s later (within 11..22).
  EXPECT_GE(published.front() - 31, 11);
  EXPECT_LE(published.front() - 31, 22);
}

TEST(time_gate, loss_message_and_commands_clear_the_external_flag) {
  s_time_gate gate;
  gate.begin_work();
  EXPECT_TRUE(run(gate, 2, {1}).empty());
  // The time source's loss message resumes publishing at the next tick.
  gate.on_time_source_state(false);
  EXPECT_EQ(run(gate, 1), range(1, 1));
  // Its recovery message silences the clock, working or not.
  gate.on_time_source_state(true);
  EXPECT_TRUE(run(gate, 2).empty());
  // begin_work while NMEA time is present publishes until the next external packet.
  gate.begin_work();
  EXPECT_EQ(run(gate, 4, {3}), range(1, 2));
  gate.stop();
  EXPECT_FALSE(gate.external_active());
  EXPECT_FALSE(gate.working());
}

TEST(time_gate, external_time_while_idle_does_not_silence_a_later_start) {
  s_time_gate gate;
  run(gate, 5, {1, 2, 3});
  EXPECT_FALSE(gate.external_active());
  gate.begin_work();
  EXPECT_EQ(run(gate, 2), range(1, 2));
}
