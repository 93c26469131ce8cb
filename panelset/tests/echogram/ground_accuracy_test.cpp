// How well the bottom search reads the bottom: generated lines (bottoms flat
// and sloping, soft and hard, fish schools, the bottom's second and third
// echoes, noise) thinned through the transceiver's own restore table and
// restored whole, as a frequency panel hands them to its search, line after
// line from the start of a search. Every line's reading must lie within one
// sample (the table's step at the bottom's depth) of the bottom, and be 0
// for a line that ends above it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "devices/pingnode/echo_restore_table.h"
#include "panelset/echogram/restore_echo_line.h"
#include "panelset/echogram/s_ground_requests.h"
#include "panelset/echogram/s_ground_search.h"
#include "panelset/tests/echogram/ground_recorder.h"
#include "tests/support/echo_synth.h"

using namespace s_core;
using s_core::s_test::s_synth_line;
using s_core::s_test::s_synth_school;

namespace ground_accuracy_cases {

namespace ktrb = s_devices::s_ktrb_network;

const s_sounder::s_table_restore_echodata& transceiver_rows() {
  static const s_sounder::s_table_restore_echodata table = [] {
    s_sounder::s_table_restore_echodata t;
    t.assign(ktrb::echo_restore_rows, ktrb::echo_restore_table);
    return t;
  }();
  return table;
}

// The table's step at a depth, in metres: one sample there.
double sample_m(double depth_m) {
  const auto position = int64_t(depth_m * 100);
  for (const auto& row : ktrb::echo_restore_table)
    if (position < int64_t(row.start) + int64_t(row.step) * row.count)
      return row.step / 100.0;
  return 0;
}

// Amplitude of a noise level in dB below full scale.
uint16_t noise_of(int db) {
  return db ? uint16_t(1023 * std::pow(10.0, -db / 20.0)) : 0;
}

struct accuracy_case {
  std::string what;
  std::function<s_synth_line(int line)> scene;
  int lines;
  int type = 0;       // e_type_search: 0 adaptive, 1 by level
  uint16_t level = 0; // dB below full scale, by level
};

// The readings of a search started afresh (as a panel starts it) on the
// case's lines, each made, thinned and restored in turn.
std::vector<double> readings(const accuracy_case& c) {
  s_sounder::s_ground_search search;
  s_sounder::s_ground_requests requests;
  s_test::s_ground_recorder listener;
  requests.set_params(false, s_sounder::s_ground_settings{});
  requests.set_search_type(c.type, c.level);
  const s_test::s_echo_synth synth(5);
  std::vector<uint16_t> line, restored;
  s_data::s_sounder_struct payload;
  for (int k = 0; k < c.lines; ++k) {
    synth.line(c.scene(k), uint32_t(k), line);
    s_test::fill_echo_payload(line, transceiver_rows(), payload);
    restored.assign(line.size() + 32, 0);
    s_gui::restore_echo_line(payload.restore, 0, int(line.size()), restored.data(), restored.size(),
                             uint32_t(line.size()), payload.samples.data, payload.samples.count);
    search.process(requests.take(), restored.data(), uint32_t(line.size()), &listener);
  }
  return listener.depths();
}

s_synth_line bottom(double depth_m, double hardness, int noise_db, uint32_t range_m = 50) {
  s_synth_line s;
  s.range_m = range_m;
  s.bottom_m = depth_m;
  s.hardness = hardness;
  s.noise = noise_of(noise_db);
  return s;
}

// A school drifting by, dense in its middle.
s_synth_school school(double top_m, double height_m, uint16_t amplitude) {
  return {top_m, height_m, amplitude};
}

std::vector<accuracy_case> accuracy_cases() {
  std::vector<accuracy_case> cases;
  for (const int db : {0, 40, 34, 28}) {
    const std::string noise = db ? " at -" + std::to_string(db) + " dB noise" : " without noise";
    const auto add = [&](const std::string& what, std::function<s_synth_line(int)> scene, int lines) {
      cases.push_back({what + noise, scene, lines});
    };
    add(
        "flat bottom at 37.2 m", [=](int) { return bottom(37.2, 0.7, db); }, 150);
    add(
        "hard bottom at 18.07 m", [=](int) { return bottom(18.07, 1.0, db); }, 40);
    add(
        "soft bottom at 44.5 m", [=](int) { return bottom(44.5, 0.2, db); }, 40);
    add(
        "bottom sloping down 1 cm a line", [=](int k) { return bottom(30 + 0.01 * k, 0.6, db); }, 200);
    add(
        "bottom rising 1 cm a line", [=](int k) { return bottom(32 - 0.01 * k, 0.6, db); }, 200);
    add(
        "school over the bottom from the start",
        [=](int) {
          s_synth_line s = bottom(37, 0.7, db);
          s.schools = {school(23.5, 4, 700)};
          return s;
        },
        40);
    add(
        "dense school over a soft bottom from the start",
        [=](int) {
          s_synth_line s = bottom(37, 0.2, db);
          s.schools = {school(24, 3, 900)};
          return s;
        },
        40);
    // A school whose peak is under twice the search's threshold opens above
    // half its peak, yet it swells: its sum beats a softer bottom's.
    add(
        "faint wide school over a softer bottom from the start",
        [=](int) {
          s_synth_line s = bottom(62, 0.45, db, 70);
          s.schools = {school(29, 5, 150)};
          return s;
        },
        40);
    add(
        "a line that ends above the bottom, a school in it: no bottom",
        [=](int) {
          s_synth_line s = bottom(62, 0.45, db, 60);
          s.schools = {school(29, 5, 150)};
          return s;
        },
        40);
    add(
        "school arriving while tracking",
        [=](int k) {
          s_synth_line s = bottom(37, 0.5, db);
          if (k >= 20 && k < 80)
            s.schools = {school(30, 5, uint16_t(900 * std::sin(3.14159 * (k - 20) / 60)))};
          return s;
        },
        100);
    add(
        "second bottom echo",
        [=](int) {
          s_synth_line s = bottom(37, 0.6, db, 100);
          s.multiples = {0.7};
          return s;
        },
        40);
    add(
        "second and third bottom echoes",
        [=](int) {
          s_synth_line s = bottom(37, 0.5, db, 120);
          s.multiples = {0.7, 0.5};
          return s;
        },
        40);
    add(
        "deep bottom at 412.3 m",
        [=](int) {
          s_synth_line s = bottom(412.3, 0.8, db, 500);
          s.schools = {school(230, 12, 600)};
          return s;
        },
        20);
  }
  // The search by level, its level above the noise.
  cases.push_back({"flat bottom at 37.2 m, by level -20 dB, -28 dB noise",
                   [](int) { return bottom(37.2, 0.7, 28); }, 150, 1, 20});
  return cases;
}

} // namespace ground_accuracy_cases

TEST(ground_accuracy, every_reading_is_within_one_sample_of_the_bottom) {
  using namespace ground_accuracy_cases;
  for (const accuracy_case& c : accuracy_cases()) {
    const std::vector<double> depths = readings(c);
    // A search that finds nothing rests two lines at a time and says nothing
    // for them; otherwise every line is read.
    const bool bottomless = c.scene(0).bottom_m >= c.scene(0).range_m;
    ASSERT_TRUE(bottomless ? !depths.empty() : depths.size() == size_t(c.lines))
        << c.what << ": a line without a reading";
    int wrong = 0;
    std::ostringstream first;
    for (int k = 0; k < int(depths.size()); ++k) {
      const s_synth_line scene = c.scene(k);
      const double bottom_m = scene.bottom_m < scene.range_m ? scene.bottom_m : 0;
      if (std::abs(depths[size_t(k)] - bottom_m) <= sample_m(bottom_m) + 1e-9)
        continue;
      if (!wrong++)
        first << "line " << k << " read " << depths[size_t(k)] << " m over " << bottom_m << " m";
    }
    EXPECT_EQ(wrong, 0) << c.what << ": " << first.str();
  }
}
