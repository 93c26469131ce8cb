#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "panelset/echogram/ground_levels.h"
#include "panelset/echogram/s_ground_requests.h"
#include "panelset/echogram/s_ground_search.h"
#include "panelset/tests/echogram/ground_recorder.h"
#include "platform/stoppable_thread.h"
#include "tests/support/echo_synth.h"
#include "tests/support/heap_count.h"

using namespace s_core::s_sounder;
using s_core::s_test::s_echo_synth;
using s_core::s_test::s_ground_recorder;
using s_core::s_test::s_synth_line;
using e_state = s_ground_search::e_state;

namespace {

s_synth_line scene(double bottom_m, double hardness = 0.7) {
  s_synth_line s;
  s.bottom_m = bottom_m;
  s.hardness = hardness;
  s.noise = 8;
  return s;
}

// The search run line by line on the test's thread, set up as a frequency
// panel sets up its own: zero settings, adaptive search. A gain request is
// answered as the panel answers it, with new settings.
class ground_search : public testing::Test {
protected:
  void start(int mode = 0) {
    search.set_mode(mode);
    listener.on_gain_request = [this](uint8_t gain) {
      settings.gain = gain;
      requests.set_params(false, settings);
    };
    requests.set_params(false, settings);
    requests.set_search_type(0, 0);
  }

  std::vector<uint16_t> line(const s_synth_line& s) { return synth.line(s, ping++); }

  // Runs the lines and returns the state after each.
  std::vector<e_state> run(const std::vector<std::vector<uint16_t>>& lines) {
    std::vector<e_state> states;
    for (const auto& l : lines) {
      search.process(requests.take(), l.data(), uint32_t(l.size()), &listener);
      ++lines_run;
      states.push_back(search.state());
    }
    return states;
  }
  std::vector<e_state> run(const std::vector<uint16_t>& l, int times) {
    return run(std::vector<std::vector<uint16_t>>(size_t(times), l));
  }

  s_ground_requests requests;
  s_ground_search search;
  s_ground_settings settings;
  s_ground_recorder listener;
  s_echo_synth synth{11};
  uint32_t ping = 0;
  int lines_run = 0;
};

constexpr e_state S = e_state::searching, T = e_state::tracking, I = e_state::idle;

} // namespace

TEST(ground_levels, decibel_levels_and_their_clamp) {
  const struct {
    unsigned level;
    int amplitude;
  } levels[] = {{0, 1000}, {1, 911}, {2, 812}, {3, 724}, {20, 102}, {24, 64},
                {40, 10},  {55, 1},  {60, 1},  {61, 1},  {65516, 1}};
  for (const auto& l : levels)
    EXPECT_EQ(ground_level_amplitude(l.level), l.amplitude) << "level " << l.level;

  // By level: the high threshold is the level's amplitude, the low one half
  // of it; a level out of range (a positive level negated) is the lowest.
  s_ground_requests requests;
  requests.set_search_type(1, 20);
  auto r = requests.take();
  EXPECT_EQ(r.high, 102);
  EXPECT_EQ(r.low, 51);
  requests.set_search_type(1, 65516);
  r = requests.take();
  EXPECT_EQ(r.high, 1);
  EXPECT_EQ(r.low, 0);
}

TEST_F(ground_search, first_line_depth) {
  s_synth_line ringing = scene(0);
  ringing.surface_m = 3; // one echo from the transducer down past the surface zone
  s_synth_line school = scene(60);
  school.schools.push_back({20, 0.5, 300});
  s_synth_line soft = scene(123.45, 0.2);
  soft.range_m = 200;
  const struct {
    const char* what;
    s_synth_line scene;
    double depth;
  } cases[] = {
      {"echo running on from the ringing", ringing, 0},
      {"bottom at 40 m", scene(40), 40},
      {"a school above a stronger bottom", school, 60},
      {"soft bottom", soft, 123.45},
  };
  for (const auto& c : cases) {
    s_ground_search fresh;
    s_ground_requests fresh_requests;
    s_ground_recorder fresh_listener;
    fresh_requests.set_params(false, settings);
    fresh_requests.set_search_type(0, 0);
    const auto l = synth.line(c.scene, 0);
    fresh.process(fresh_requests.take(), l.data(), uint32_t(l.size()), &fresh_listener);
    const auto depths = fresh_listener.depths();
    ASSERT_EQ(depths.size(), 1u) << c.what;
    EXPECT_NEAR(depths[0], c.depth, 1e-9) << c.what;
  }
}

TEST_F(ground_search, tracking_starts_on_the_fifth_line_that_finds_the_bottom) {
  start();
  EXPECT_EQ(run(line(scene(40)), 6), (std::vector<e_state>{S, S, S, S, T, T}));
  EXPECT_EQ(listener.depths(), std::vector<double>(6, 40.0));
}

TEST_F(ground_search, misses_leave_tracking) {
  start();
  const auto bottom = line(scene(40)), none = line(scene(0));
  run(bottom, 5);
  ASSERT_EQ(search.state(), T);
  // Two misses end tracking, whether or not a found line comes between;
  // until the search starts again the last depth stands.
  EXPECT_EQ(run({none, bottom, none, bottom, none}), (std::vector<e_state>{T, T, T, S, S}));
  const auto depths = listener.depths();
  EXPECT_EQ(std::vector<double>(depths.end() - 5, depths.end()), (std::vector<double>{40, 40, 40, 40, 0}));
  // Two more misses and the search rests for two lines, reporting nothing.
  EXPECT_EQ(run(none, 4), (std::vector<e_state>{S, I, I, S}));
  EXPECT_EQ(listener.depths().size(), size_t(lines_run - 2));
}

TEST_F(ground_search, automatic_gain_steps) {
  const struct {
    const char* what;
    double bottom_m, hardness;
    uint8_t gain;
    int mode;
    std::vector<uint8_t> requests;
  } cases[] = {
      {"weak bottom: up to the limit", 40, 0.08, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"weak bottom, trawl limit", 40, 0.08, 0, 1, {1, 2, 3, 4, 5, 6, 7}},
      {"strong bottom: down to 0", 40, 0.5, 3, 0, {2, 1, 0}},
      {"no bottom: up after every search round", 0, 0, 4, 1, {5, 6, 7}},
  };
  for (const auto& c : cases) {
    search = s_ground_search();
    requests = s_ground_requests();
    settings = {0, c.gain, 1};
    s_ground_recorder recorder;
    std::vector<int> at_line;
    int n = 0;
    recorder.on_gain_request = [&](uint8_t gain) {
      at_line.push_back(n);
      settings.gain = gain;
      requests.set_params(false, settings);
    };
    search.set_mode(c.mode);
    requests.set_params(false, settings);
    requests.set_search_type(0, 0);
    const auto l = line(scene(c.bottom_m, c.hardness));
    for (n = 0; n < 200; ++n)
      search.process(requests.take(), l.data(), uint32_t(l.size()), &recorder);
    EXPECT_EQ(recorder.gains(), c.requests) << c.what;
    // One step at a time, at a steady pace.
    for (size_t k = 2; k < at_line.size(); ++k)
      EXPECT_EQ(at_line[k] - at_line[k - 1], at_line[1] - at_line[0]) << c.what;
  }
}

TEST_F(ground_search, adaptive_thresholds_follow_the_bottom_echo) {
  // An echo of 20 samples; while tracking, the thresholds come from its mean
  // (half of it, held between 8 and 64).
  const struct {
    uint16_t amplitude;
    int high, low;
  } cases[] = {{200, 64, 32}, {100, 50, 25}};
  for (const auto& c : cases) {
    search = s_ground_search();
    requests = s_ground_requests();
    start();
    std::vector<uint16_t> l(10000, 0);
    std::fill_n(l.begin(), 100, uint16_t(800));
    std::fill_n(l.begin() + 4000, 20, c.amplitude);
    EXPECT_EQ(run(l, 6).back(), T);
    EXPECT_EQ(search.high(), c.high) << c.amplitude;
    EXPECT_EQ(search.low(), c.low) << c.amplitude;
    EXPECT_DOUBLE_EQ(search.depth(), 40);
  }
}

TEST_F(ground_search, walking_up_an_echo_stays_inside_the_line) {
  // While tracking, the search walks up from the last bottom as long as the
  // echo stays strong; an echo reaching the transducer must stop the walk at
  // the line's first sample.
  settings.start = 250;
  start();
  std::vector<uint16_t> bottom(10000, 0);
  std::fill(bottom.begin() + 260, bottom.begin() + 600, uint16_t(1000));
  EXPECT_EQ(run(bottom, 5).back(), T);
  EXPECT_DOUBLE_EQ(search.depth(), 2.6);
  std::vector<uint16_t> up_to_the_top(10000, 0);
  std::fill(up_to_the_top.begin(), up_to_the_top.begin() + 600, uint16_t(1000));
  EXPECT_EQ(run(up_to_the_top, 1).back(), T);
  EXPECT_EQ(listener.depths().back(), 0) << "found only above the start: a miss";
}

TEST_F(ground_search, a_stop_abandons_a_long_scan) {
  start();
  s_synth_line deep = scene(3000);
  deep.range_m = 4000;
  const auto l = line(deep);
  s_core::s_platform::s_stoppable_thread stopped;
  ASSERT_TRUE(
      stopped.start("stopped", [](s_core::s_platform::s_stoppable_thread& self) { self.wait_stop(10000); }));
  ASSERT_TRUE(stopped.stop(10000));
  search.process(requests.take(), l.data(), uint32_t(l.size()), &listener, &stopped);
  EXPECT_TRUE(listener.depths().empty());
  search.process(requests.take(), l.data(), uint32_t(l.size()), &listener);
  EXPECT_EQ(listener.depths(), std::vector<double>{3000});
}

TEST_F(ground_search, allocates_nothing_per_line) {
  if (!s_core::s_test::heap_counted())
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
  start();
  s_synth_line s = scene(600);
  s.range_m = 1000;
  const auto l = line(s);
  run(l, 3);
  const uint64_t before = s_core::s_test::heap_allocations();
  for (int i = 0; i < 20; ++i)
    search.process(requests.take(), l.data(), uint32_t(l.size()), nullptr);
  EXPECT_EQ(s_core::s_test::heap_allocations(), before);
}
