#include <gtest/gtest.h>

#include "devices/recorder/s_track_sample.h"
#include "tests/support/record_fixture.h"

using namespace s_core;
using namespace s_core::s_recorder;
using namespace recorder_test;

namespace {

constexpr uint32_t echo_mask = 0xFFFF0000;
constexpr uint32_t nav_mask = 0xFFFFFF00;

std::vector<int> track_all(s_track_sample& t, const std::vector<t_packet>& packets, uint32_t mask) {
  std::vector<int> out;
  for (const t_packet& p : packets)
    out.push_back(t.track(p.get(), mask));
  return out;
}

} // namespace

TEST(track_sample, kinds_seen_again_open_the_next_entry) {
  s_track_sample t;
  t.register_key(fourcc("SC\0\0"), 100);
  t.register_key(fourcc("POS1") & nav_mask, 10);
  t.register_key(fourcc("TME1") & nav_mask, 0); // never tracked

  // Two channels in turn: 100, -100 (0x9C), 100, ...
  std::vector<t_packet> echoes;
  for (int i = 0; i < 3; ++i) {
    echoes.push_back(echo(1, 10 * i));
    echoes.push_back(echo(2, 10 * i + 1));
  }
  EXPECT_EQ(track_all(t, echoes, echo_mask), (std::vector<int>{100, -100, 100, -100, 100, -100}));

  // Three kinds A, B, A; a second transceiver on channel 1 is another kind.
  t.clear();
  std::vector<t_packet> kinds;
  kinds.push_back(echo(1, 1, 0, 7));
  kinds.push_back(echo(1, 2, 0, 8));
  kinds.push_back(echo(1, 3, 0, 7));
  kinds.push_back(echo(1, 4, 0, 8));
  EXPECT_EQ(track_all(t, kinds, echo_mask), (std::vector<int>{100, -100, 100, -100}));

  // Each sample keeps its own kinds; unregistered keys are untracked.
  EXPECT_EQ(t.track(position(5).get(), nav_mask), 10);
  EXPECT_EQ(t.track(position(6).get(), nav_mask), 10);
  EXPECT_EQ(t.track(time_of_day(7).get(), nav_mask), 0);
  EXPECT_EQ(t.track(echo(1, 8, 0, 7).get(), echo_mask), 100);
}

TEST(track_sample, registrations_keep_their_first_sample_and_survive_a_clear) {
  s_track_sample t;
  t.register_key(fourcc("POS1") & nav_mask, 10);
  t.register_key(fourcc("POS1") & nav_mask, 20);
  EXPECT_EQ(t.track(position(1).get(), nav_mask), 10);
  EXPECT_EQ(t.track(position(2).get(), nav_mask), 10);
  t.clear();
  EXPECT_EQ(t.track(position(3).get(), nav_mask), 10);
  // The same type under a mask of another rule is another key.
  EXPECT_EQ(t.track(position(4).get(), 0xFFFFFFFF), 0);
}

TEST(track_sample, kinds_beyond_the_bound_continue_the_entry) {
  s_track_sample t;
  t.register_key(fourcc("SC\0\0"), 5);
  std::vector<int> got;
  for (uint32_t serial = 0; serial < s_track_sample::max_kinds + 3; ++serial)
    got.push_back(t.track(echo(1, serial, 0, serial).get(), echo_mask));
  EXPECT_EQ(got.front(), 5);
  EXPECT_EQ(std::count(got.begin(), got.end(), -5), int(s_track_sample::max_kinds + 2));
  // A kept kind still opens the next entry; one past the bound never does.
  EXPECT_EQ(t.track(echo(1, 100, 0, 0).get(), echo_mask), 5);
  EXPECT_EQ(t.track(echo(1, 101, 0, s_track_sample::max_kinds + 1).get(), echo_mask), -5);
}
