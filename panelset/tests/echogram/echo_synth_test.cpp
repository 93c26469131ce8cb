// The synthetic echo lines that the panel tests, pictures and benchmarks
// stand on: what they hold, that they come out the same every time, and how
// they are thinned out into a payload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/support/echo_synth.h"

using namespace s_core::s_test;

// A 50 m range at 100 samples per metre gives 5000 samples, so the bottom at 30 m starts at sample
// 3000 and the school spans samples 1000 to 1199.
TEST(echo_synth, a_line_holds_what_its_scene_says) {
  s_synth_line scene;
  scene.range_m = 50;
  scene.surface_m = 1.0;
  scene.surface_amplitude = 1000;
  scene.bottom_m = 30;
  scene.hardness = 0.5;
  scene.schools.push_back({10, 2, 400});
  const auto line = s_echo_synth(1).line(scene, 0);

  ASSERT_EQ(line.size(), 5000u);
  EXPECT_EQ(line[0], 1000);
  EXPECT_NEAR(line[99], 505, 1) << "fading to half at the band's end";
  EXPECT_EQ(line[100], 0) << "no noise asked for";
  EXPECT_EQ(line[2999], 0);
  EXPECT_EQ(line[3000], 511) << "the peak is 1023 x hardness";
  EXPECT_TRUE(std::is_sorted(line.begin() + 3000, line.end(), std::greater<>())) << "then it fades";
  const auto school = std::max_element(line.begin() + 1000, line.begin() + 1200);
  EXPECT_GT(*school, 400 * 0.6 * 0.9);
  // The school's strongest sample sits near its middle, 11 m, and stays above 0.9 of 0.6 of its
  // 400 amplitude.
  EXPECT_NEAR(double(school - line.begin()), 1100, 40);
  EXPECT_EQ(line[999], 0);
  EXPECT_EQ(line[1200], 0);
}

TEST(echo_synth, later_bottom_echoes_lie_at_two_and_three_times_its_depth) {
  s_synth_line scene;
  scene.range_m = 100;
  scene.surface_m = 0;
  scene.bottom_m = 30;
  scene.hardness = 0.5;
  scene.multiples = {0.6, 0.3};
  const auto line = s_echo_synth(1).line(scene, 0);
  // With the bottom at 30 m, the second and third bottom echoes start at 60 m and 90 m, which are
  // samples 6000 and 9000.
  EXPECT_EQ(line[5999], 0);
  EXPECT_EQ(line[6000], 306) << "0.6 x 511";
  EXPECT_EQ(line[8999], 0);
  EXPECT_EQ(line[9000], 153) << "0.3 x 511";
  // The second fades twice as slowly as the first.
  EXPECT_NEAR(line[6000 + 2 * 30] / 306.0, line[3000 + 30] / 511.0, 0.01);
}

TEST(echo_synth, the_same_seed_and_ping_give_the_same_line) {
  s_synth_line scene;
  scene.bottom_m = 60;
  scene.noise = 30;
  scene.schools.push_back({20, 5, 500});
  const s_echo_synth a(42), b(42), c(43);
  const auto line = a.line(scene, 7);
  EXPECT_EQ(b.line(scene, 7), line);
  // A change of either the ping or the seed must change the line.
  EXPECT_NE(a.line(scene, 8), line);
  EXPECT_NE(c.line(scene, 7), line);
  // These samples lie before the school, which starts at 20 m (sample 2000), so only noise is
  // there.
  const auto loudest = *std::max_element(line.begin() + 200, line.begin() + 1900);
  EXPECT_LE(loudest, 30) << "noise stays within its bound";
  EXPECT_GT(loudest, 20);
}

TEST(echo_synth, a_payload_keeps_the_strongest_value_of_every_span) {
  // The first row thins from sample 0 in spans of 2: max(1,9)=9, max(4,3)=4, max(0,0)=0. The
  // second row thins from sample 6 in spans of 3: max(7,8,2)=8, and the short last span gives
  // max(5,6)=6.
  const s_core::s_sounder::s_restore_echodata_row rows[] = {{0, 3, 2, 0}, {6, 100, 3, 0}};
  s_core::s_sounder::s_table_restore_echodata table;
  table.assign(2, rows);
  const std::vector<uint16_t> line = {1, 9, 4, 3, 0, 0, 7, 8, 2, 5, 6};
  s_core::s_data::s_sounder_struct payload;
  // An 11-centimetre line is not whole metres; the range is cut.
  fill_echo_payload(line, table, payload);
  EXPECT_EQ(std::vector<uint16_t>(payload.samples.data, payload.samples.data + payload.samples.count),
            (std::vector<uint16_t>{9, 4, 0, 8, 6}));
  EXPECT_EQ(payload.restore.count, 2);
  EXPECT_EQ(payload.restore.rows[1].step, 3);
  EXPECT_EQ(payload.range, 0);
}
