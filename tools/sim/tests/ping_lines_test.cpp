// The lines of simulated pings under the settings a display sends: which
// channels, how long, where the bottom lies in them, and the trawl's sensors.
#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "devices/pingnode/echo_frame.h"
#include "devices/pingnode/s_temperature_calcer.h"
#include "tests/support/scene_lines.h"
#include "tools/sim/ping_lines.h"
#include "tools/sim/sea_scene.h"
#include "tools/sim/tests/thinned_count.h"

using namespace s_core;
using namespace s_core::s_sim;
using namespace s_core::s_devices::s_ktrb_network;

namespace {

s_settings_body settings(uint8_t ping_mode, uint16_t ch0_range, uint16_t ch1_range, uint8_t trawl_mode = 0,
                         uint16_t lower_range = 0) {
  s_settings_body b{};
  b[body::ping_mode] = ping_mode;
  put_le16(&b[body::ch0_range], ch0_range);
  put_le16(&b[body::ch1_range], ch1_range);
  b[body::ch0_tvg] = trawl_mode;
  if (lower_range)
    put_le16(&b[body::lower_range], lower_range);
  return b;
}

// The depth of the first sample at or above `level`, restored through the
// transceiver's table (the first row's 2 cm a sample reaches 99.5 m).
double first_at_or_above(const std::vector<uint16_t>& samples, uint16_t level, size_t from) {
  const auto& table = s_test::transceiver_restore_table();
  size_t i = 0;
  for (uint32_t r = 0; r < table.count; ++r)
    for (uint32_t k = 0; k < table.rows[r].count; ++k, ++i)
      if (i >= from && i < samples.size() && samples[i] >= level)
        return (table.rows[r].start + k * table.rows[r].step) / 100.0;
  return -1;
}

const std::vector<s_sim_transceiver> vessel =
    sim_transceivers({e_sim_kind::sounder, e_sim_kind::trawl}, {"127.0.0.1", "127.0.0.1"}, 40500);
const s_sim_transceiver& hull_unit = vessel[0];
const s_sim_transceiver& trawl_unit = vessel[1];

} // namespace

TEST(ping_lines, sounder_channels_follow_the_ping_mode_and_ranges) {
  const s_sea_scene sea(5);
  s_ping_lines lines(sea, 5);
  s_test::s_fake_echo_line line;
  const struct {
    uint8_t mode;
    uint16_t lf, hf;
    size_t lf_samples, hf_samples;
  } rows[] = {
      {2, 100, 250, samples_for(100), samples_for(250)},
      {0, 150, 250, samples_for(150), 0},
      {1, 150, 80, 0, samples_for(80)},
      {2, 0, 80, 0, samples_for(80)}, // a channel without a range is not sounded
      {2, 60000, 10, samples_for(max_range_m), samples_for(10)},
  };
  for (const auto& row : rows) {
    lines.make(hull_unit, settings(row.mode, row.lf, row.hf), {10, 3}, line);
    EXPECT_EQ(line.channel0.size(), row.lf_samples) << int(row.mode) << " " << row.lf;
    EXPECT_EQ(line.channel1.size(), row.hf_samples) << int(row.mode) << " " << row.hf;
  }
}

// The bottom echo starts where the ping result says, within a sample, and
// the bottom moves between pings far apart in time.
TEST(ping_lines, the_bottom_lies_where_the_result_says) {
  const s_sea_scene sea(11);
  s_ping_lines lines(sea, 11);
  s_test::s_fake_echo_line line;
  double previous = 0;
  for (double t : {0.0, 60.0, 200.0}) {
    const s_ping_result r = lines.make(hull_unit, settings(2, 100, 100), {t, unsigned(t)}, line);
    EXPECT_DOUBLE_EQ(r.bottom_m, sea.bottom_m(t));
    ASSERT_GT(r.bottom_m, 20);
    ASSERT_LT(r.bottom_m, 90);
    // Past the surface band and any school, the strongest echo is the bottom's.
    const size_t past_schools = size_t((r.bottom_m - 0.5) * 100 / 2);
    for (const auto* channel : {&line.channel0, &line.channel1})
      EXPECT_NEAR(first_at_or_above(*channel, 200, past_schools), r.bottom_m, 0.02 + 0.04) << t;
    EXPECT_NE(r.bottom_m, previous);
    previous = r.bottom_m;
  }
}

TEST(ping_lines, a_trawl_sonar_looks_as_its_trawl_mode_says_and_reports_its_sensors) {
  const s_sea_scene sea(2);
  s_ping_lines lines(sea, 2);
  s_test::s_fake_echo_line line;
  const struct {
    uint8_t mode;
    unsigned ping;
    bool down;
    size_t samples;
  } rows[] = {
      {0, 4, false, samples_for(60)},
      {1, 4, true, samples_for(30)},
      {2, 4, false, samples_for(60)},
      {2, 5, true, samples_for(30)},
  };
  for (const auto& row : rows) {
    const double t = 42;
    const s_ping_result r = lines.make(trawl_unit, settings(0, 60, 0, row.mode, 30), {t, row.ping}, line);
    EXPECT_EQ(r.down, row.down) << int(row.mode) << " " << row.ping;
    EXPECT_EQ(line.trailer.transducer, row.down ? 1 : 0);
    EXPECT_EQ(line.channel0.size(), row.samples);
    EXPECT_TRUE(line.channel1.empty());
    EXPECT_NEAR(line.trailer.trawl_depth / 10.0, sea.trawl_depth_m(t), 0.05);
    EXPECT_NEAR(line.trailer.trawl_temperature / 10.0, sea.trawl_celsius(t), 0.05);
    EXPECT_EQ(line.trailer.catch_sensors, sea.catch_sensors(t));
    EXPECT_EQ(line.trailer.status, status_thermistor_invalid) << "a trawl sonar has no water thermistor";
    EXPECT_DOUBLE_EQ(r.bottom_m, row.down ? sea.bottom_m(t) - sea.trawl_depth_m(t) : sea.trawl_depth_m(t));
  }
}

// The sea of one seed: a bottom between 20 and 90 m that moves slowly, a
// trawl 3 to 11 m over it, catch sensors that fill one after another, and
// another sea for another seed.
TEST(ping_lines, the_sea_moves_within_its_bounds) {
  const s_sea_scene sea(7), other(8);
  bool differs = false;
  double trawl_low = 1e9, trawl_high = 0;
  for (double t = 0; t < 1800; t += 0.5) {
    const double bottom = sea.bottom_m(t);
    ASSERT_GT(bottom, 20);
    ASSERT_LT(bottom, 90);
    EXPECT_LT(std::fabs(sea.bottom_m(t + 0.5) - bottom), 0.5 * 0.35) << t;
    const double over = bottom - sea.trawl_depth_m(t);
    EXPECT_GE(over, 3 - 1e-9);
    EXPECT_LE(over, 11 + 1e-9);
    trawl_low = std::min(trawl_low, over);
    trawl_high = std::max(trawl_high, over);
    differs = differs || other.bottom_m(t) != bottom;
  }
  EXPECT_LT(trawl_low, 4) << "the trawl sinks";
  EXPECT_GT(trawl_high, 10) << "and rises";
  EXPECT_TRUE(differs);
  // Sensor 1 fills first, then 2, 3 and 4; emptied for the next tow.
  const struct {
    double t;
    uint8_t sensors;
  } catches[] = {{0, 0x55}, {45, 0x56}, {120, 0x5B}, {380, 0xFF}, {900, 0x55}};
  for (const auto& c : catches)
    EXPECT_EQ(sea.catch_sensors(c.t), c.sensors) << c.t;
}

// The sounder's own water thermistor: the reading in its trailer is the one
// the sounder device turns back into the sea's temperature.
TEST(ping_lines, the_thermistor_reads_the_water_temperature) {
  for (double celsius : {-1.5, 0.0, 4.2, 12.5, 25.0}) {
    s_temperature_calcer calcer;
    calcer.set_coefficients(hull_unit.sha, hull_unit.shb, hull_unit.shc);
    double back = 0;
    ASSERT_TRUE(
        calcer.temperature(thermistor_reading(celsius, hull_unit.sha, hull_unit.shb, hull_unit.shc), back));
    EXPECT_NEAR(back, celsius, 0.01) << celsius;
  }
  const s_sea_scene sea(3);
  s_ping_lines lines(sea, 3);
  s_test::s_fake_echo_line line;
  lines.make(hull_unit, settings(2, 50, 50), {77, 1}, line);
  EXPECT_EQ(line.trailer.status, 0);
  s_temperature_calcer calcer;
  calcer.set_coefficients(hull_unit.sha, hull_unit.shb, hull_unit.shc);
  double water = 0;
  ASSERT_TRUE(calcer.temperature(line.trailer.thermistor, water));
  EXPECT_NEAR(water, sea.water_celsius(77), 0.01);
}
