/*
 * Tests restore_echo_line, which expands a table of rows into the positions of a window from..to,
 * writes no more than the room it is given and returns how many it wrote. In these cases each row
 * starts at a position and spends step positions on each of its samples. Each span starts at the
 * previous sample's amplitude and moves in equal steps towards its own; the first span holds its
 * value. Positions outside the rows, the line or the samples come out as zeros. The tests cover
 * window and input cases one by one, single-precision drift at long steps, buffer bounds under
 * hostile tables, a synthesized transceiver line, and allocation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "devices/pingnode/echo_restore_table.h"
#include "panelset/echogram/restore_echo_line.h"
#include "tests/support/echo_synth.h"
#include "tests/support/heap_count.h"

using s_core::s_gui::restore_echo_line;
using s_core::s_sounder::s_restore_echodata_row;
using s_core::s_sounder::s_table_restore_echodata;

namespace {

// The row count is passed as uint8_t, so a table built here holds at most 255 rows; the cases use
// at most three.
s_table_restore_echodata table_of(const std::vector<s_restore_echodata_row>& rows) {
  s_table_restore_echodata table;
  table.assign(uint8_t(rows.size()), rows.data());
  return table;
}

// from and to bound the window in line positions, and length is where the line itself ends.
// null_samples passes a null block but still gives samples.size() as its count.
struct s_restore_case {
  const char* what;
  std::vector<s_restore_echodata_row> rows;
  std::vector<uint16_t> samples;
  bool null_samples;
  int from, to;
  uint32_t length;
  std::vector<uint16_t> expected;
};

// Restores into a buffer with room to spare and returns what was written.
std::vector<uint16_t> restore(const s_restore_case& c) {
  const auto table = table_of(c.rows);
  // Whatever the call does not write stays 0xDEAD. Cutting the buffer to n makes each comparison
  // check both the values and their count, which equals to - from for a forward window.
  std::vector<uint16_t> out(256, 0xDEAD);
  const size_t n = restore_echo_line(table, c.from, c.to, out.data(), out.size(), c.length,
                                     c.null_samples ? nullptr : c.samples.data(), c.samples.size());
  out.resize(n);
  return out;
}

} // namespace

TEST(restore_echo_line, windows_rows_and_untrusted_input) {
  // This row starts at position 0 and has three samples at step 2, so it covers six positions: 10
  // held, then 10 and 15 towards 20, then 20 and 25 towards 30.
  const std::vector<s_restore_echodata_row> one_row = {{0, 3, 2, 0}};
  const std::vector<uint16_t> three = {10, 20, 30};
  // A sample missing from the block reads as 0. In the short-block case the third span falls from
  // 20 towards 0 as 20, 10, and the fourth stays at 0.
  const s_restore_case cases[] = {
      {"whole line", one_row, three, false, 0, 6, 6, {10, 10, 10, 15, 20, 25}},
      {"first span skipped whole", one_row, three, false, 1, 6, 6, {10, 15, 20, 25}},
      {"starting before the line", one_row, three, false, -4, 2, 6, {0, 0, 0, 0, 10, 10}},
      {"wholly before the line", one_row, three, false, -5, -2, 6, {0, 0, 0}},
      {"running past the line", one_row, three, false, 4, 10, 6, {20, 25, 0, 0, 0, 0}},
      {"empty window", one_row, three, false, 3, 3, 6, {}},
      {"inverted window", one_row, three, false, 5, 2, 6, {}},
      {"empty table", {}, three, false, 0, 4, 6, {0, 0, 0, 0}},
      {"window beyond the rows", one_row, three, false, 8, 11, 20, {0, 0, 0}},
      // The zeros after the line are the window's own, not to - length.
      {"window beyond the line's end",
       {{0, 10, 2, 0}},
       std::vector<uint16_t>(10, 7),
       false,
       12,
       16,
       6,
       {0, 0, 0, 0}},
      {"into a row of another step",
       {{0, 2, 2, 0}, {4, 2, 3, 0}},
       {10, 20, 50, 80},
       false,
       0,
       10,
       10,
       {10, 10, 10, 15, 20, 30, 40, 50, 60, 70}},
      {"rows ending before the line", {{0, 2, 2, 0}}, {10, 20}, false, 0, 8, 8, {10, 10, 10, 15, 0, 0, 0, 0}},
      {"fewer samples than the rows claim",
       {{0, 4, 2, 0}},
       {10, 20},
       false,
       0,
       8,
       8,
       {10, 10, 10, 15, 20, 10, 0, 0}},
      {"null sample block", one_row, three, true, 0, 6, 6, {0, 0, 0, 0, 0, 0}},
      {"zero step refuses the table", {{0, 2, 2, 0}, {4, 5, 0, 0}}, three, false, 0, 5, 6, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(restore(c), c.expected) << c.what;
}

TEST(restore_echo_line, every_sample_gives_exactly_step_values) {
  // Summed in single precision, 1/12 and 1/19 reach 1 only one addition
  // after the last weight: a loop on the weight would write step + 1 values.
  for (const uint16_t step : {uint16_t(2), uint16_t(12), uint16_t(19)}) {
    const s_restore_echodata_row row{0, 4, step, 0};
    const auto table = table_of({row});
    const std::vector<uint16_t> samples = {0, 190, 380, 570};
    const int positions = 4 * step;
    // One spare step of 0xDEAD lies past the line, so a span that wrote step + 1 values would show
    // up at out[positions].
    std::vector<uint16_t> out(positions + step, 0xDEAD);
    const size_t n =
        restore_echo_line(table, 0, positions, out.data(), out.size(), positions, samples.data(), 4);
    ASSERT_EQ(n, size_t(positions)) << "step " << step;
    for (int k = 1; k < 4; ++k) {
      // Each span begins at the previous amplitude and stays below its own.
      EXPECT_EQ(out[k * step], samples[k - 1]) << "step " << step;
      // A span ends one step short of its sample: at step 2, the span from 0 to 190 ends at 95.
      EXPECT_LT(out[k * step + step - 1], samples[k]) << "step " << step;
      EXPECT_TRUE(std::is_sorted(out.begin() + k * step, out.begin() + (k + 1) * step)) << "step " << step;
    }
    EXPECT_EQ(out[positions], 0xDEAD) << "step " << step;
  }
}

TEST(restore_echo_line, long_spans_stay_between_their_samples) {
  // Summed in single precision, the weights of a long step drift past 1
  // before the span ends: unchecked, a falling span would end below 0 and
  // wrap to 65535 (found by the fuzzer with a step of 11802).
  for (const uint16_t step : {uint16_t(11802), uint16_t(65535)}) {
    const auto table = table_of({{0, 3, step, 0}});
    // The middle span falls the full 60000 to 0 and the last rises back. Weights drifting past 1
    // would show as a value above 60000 or as a break in the order.
    const std::vector<uint16_t> samples = {60000, 0, 60000};
    // The buffer holds exactly 3 × step positions, and the returned count must equal that size.
    std::vector<uint16_t> out(3u * step);
    ASSERT_EQ(restore_echo_line(table, 0, 3 * step, out.data(), out.size(), 3u * step, samples.data(), 3),
              out.size());
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 60000) << "step " << step;
    EXPECT_TRUE(std::is_sorted(out.begin() + step, out.begin() + 2 * step, std::greater<>()))
        << "step " << step;
    EXPECT_TRUE(std::is_sorted(out.begin() + 2 * step, out.end())) << "step " << step;
  }
}

TEST(restore_echo_line, hostile_tables_stay_inside_the_buffers) {
  // Rows as a broken file or peer may send them: huge counts and starts,
  // overlapping and descending rows, the largest step; few samples.
  const uint32_t huge = std::numeric_limits<uint32_t>::max();
  const std::vector<std::vector<s_restore_echodata_row>> tables = {
      {{0, huge, 1, 0}},
      {{0, 3, 65535, 0}, {2, huge, 65535, 0}},
      {{huge - 5, huge, 3, 0}, {0, 10, 7, 0}},
      {{100, 5, 2, 0}, {0, 5, 2, 0}, {50, huge, 1, 0}},
      {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 4, 19, 0}},
  };
  const std::vector<uint16_t> samples = {1023, 0, 512, 65535};
  // These windows push the window and length arithmetic to the limits of int and uint32_t.
  const struct {
    int from, to;
    uint32_t length;
  } windows[] = {{0, 1000, huge},
                 {-1000, 500, 300},
                 {200, std::numeric_limits<int>::max(), huge},
                 {std::numeric_limits<int>::min(), 0, 10},
                 {huge / 4, huge / 2, huge}};
  // Only room is passed as the buffer's size. The 0xBEEF guard past it must survive every table
  // and window, and the count must not exceed room.
  constexpr size_t room = 96, guard = 32;
  for (size_t t = 0; t < tables.size(); ++t) {
    const auto table = table_of(tables[t]);
    for (const auto& w : windows) {
      std::vector<uint16_t> out(room + guard, 0xBEEF);
      const size_t n =
          restore_echo_line(table, w.from, w.to, out.data(), room, w.length, samples.data(), samples.size());
      EXPECT_LE(n, room) << "table " << t << " from " << w.from;
      EXPECT_TRUE(std::all_of(out.begin() + room, out.end(), [](uint16_t v) { return v == 0xBEEF; }))
          << "table " << t << " from " << w.from;
    }
  }
}

TEST(restore_echo_line, a_synthetic_line_through_the_transceivers_table) {
  namespace ktrb = s_core::s_devices::s_ktrb_network;
  s_table_restore_echodata table;
  table.assign(ktrb::echo_restore_rows, ktrb::echo_restore_table);
  s_core::s_test::s_synth_line scene;
  scene.bottom_m = 42.5;
  scene.noise = 10;
  const auto line = s_core::s_test::s_echo_synth(3).line(scene, 0);
  s_core::s_data::s_sounder_struct payload;
  s_core::s_test::fill_echo_payload(line, table, payload);

  // The line has 100 positions per metre of range, so the bottom at 42.5 m falls at position 4250.
  const uint32_t length = payload.range * 100;
  std::vector<uint16_t> out(length + 32);
  const size_t n = restore_echo_line(payload.restore, 0, int(length), out.data(), out.size(), length,
                                     payload.samples.data, payload.samples.count);
  EXPECT_GE(n, length);
  EXPECT_LT(n, length + 3); // the line ends inside a step-3 row
  // The bottom's first span rises from the noise towards its peak.
  const auto first_strong = std::find_if(out.begin() + 4000, out.end(), [](uint16_t v) { return v > 300; });
  EXPECT_GE(first_strong - out.begin(), 4250);
  EXPECT_LE(first_strong - out.begin(), 4252);
}

TEST(restore_echo_line, allocates_nothing) {
  if (!s_core::s_test::heap_counted())
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
  // 50000 samples at step 2 fill exactly 100000 positions. Each window from i to 100000 therefore
  // fits in the 100019-long buffer.
  const auto table = table_of({{0, 50000, 2, 0}});
  const std::vector<uint16_t> samples(50000, 100);
  std::vector<uint16_t> out(100019);
  // Only the twenty calls lie between the two counts, because the table, samples and buffer are
  // all built before.
  const uint64_t before = s_core::s_test::heap_allocations();
  for (int i = 0; i < 20; ++i)
    restore_echo_line(table, i, 100000, out.data(), out.size(), 100000, samples.data(), samples.size());
  EXPECT_EQ(s_core::s_test::heap_allocations(), before);
}
