// The resampler that brings a centimetre line to a view's 1000 rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "panelset/echogram/tpl_buff_interpolator.h"
#include "panelset/tests/echogram/view_scale.h"

using namespace s_core::s_gui;

namespace {

constexpr uint32_t resampled_rows = s_core::s_test::view_rows;

std::vector<uint16_t> stepped_ramp(uint32_t count, int step) {
  std::vector<uint16_t> line(count);
  for (uint32_t k = 0; k < count; ++k)
    line[k] = uint16_t((k * step) % 60000);
  return line;
}

std::vector<uint16_t> resampled(tpl_buff_interpolator<uint16_t>& buffer, const std::vector<uint16_t>& in) {
  std::fill_n(buffer.data, buffer.count, uint16_t(0xBEEF)); // whatever a line before left
  buffer.resample(in.data(), uint32_t(in.size()));
  return {buffer.data, buffer.data + buffer.count};
}

} // namespace

// Every window of the range table gives exactly 1000 values by its own rule
// (ASan sees a write past them).
TEST(resampler, every_window_of_the_range_table_gives_exactly_the_rows) {
  tpl_buff_interpolator<uint16_t> buffer(resampled_rows);
  ASSERT_EQ(buffer.count, resampled_rows);
  ASSERT_EQ(buffer.capacity, resampled_rows * sizeof(uint16_t));
  for (const int metres : {5, 10, 15, 20, 30, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000}) {
    const uint32_t count = uint32_t(metres) * 100;
    const std::vector<uint16_t> in = stepped_ramp(count, 7);
    const std::vector<uint16_t> out = resampled(buffer, in);
    for (uint32_t i = 0; i < resampled_rows; ++i) {
      uint16_t expected = 0;
      if (count == 500) { // upsampled: each input, then half way to the next
        const uint32_t k = i / 2;
        expected = i % 2 == 0 || k + 1 == count ? in[k] : uint16_t(in[k] + (in[k + 1] - in[k]) / 2);
      } else if (count == 1500) { // 3:2: the mean of two, then the third
        const uint32_t k = i / 2 * 3;
        expected = i % 2 == 0 ? uint16_t((in[k] + in[k + 1]) / 2) : in[k + 2];
      } else { // the mean of count / 1000 inputs
        const uint32_t group = count / resampled_rows;
        expected = uint16_t(
            std::accumulate(in.begin() + i * group, in.begin() + (i + 1) * group, uint64_t(0)) / group);
      }
      ASSERT_EQ(out[i], expected) << count << " values, row " << i;
    }
  }
}

TEST(resampler, means_and_steps_follow_the_integer_rules) {
  tpl_buff_interpolator<uint16_t> buffer(resampled_rows);
  // Upsampling truncates towards zero on a falling step too: 10 -> 3 gives
  // 10 + trunc(0.5 x -7) = 7.
  std::vector<uint16_t> falling(500, 3);
  falling[0] = 10;
  std::vector<uint16_t> out = resampled(buffer, falling);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 7);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[999], 3);
  // 3:2 with an odd pair: (1 + 2) / 2 = 1; the full 16-bit range survives.
  std::vector<uint16_t> groups(1500);
  for (size_t k = 0; k < groups.size(); k += 3) {
    groups[k] = 1;
    groups[k + 1] = 2;
    groups[k + 2] = 65535;
  }
  out = resampled(buffer, groups);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 65535);
  EXPECT_EQ(out[998], 1);
  EXPECT_EQ(out[999], 65535);
  // Means of 100 loud values do not overflow.
  out = resampled(buffer, std::vector<uint16_t>(100000, 65535));
  EXPECT_EQ(out[0], 65535);
  EXPECT_EQ(out[999], 65535);
}

// Lengths outside the table never write past the rows and never leave a
// value of the line before: an upsampling whose float steps fall short
// repeats the last input, nothing at all gives zeros.
TEST(resampler, any_other_length_fills_the_rows_and_no_more) {
  tpl_buff_interpolator<uint16_t> buffer(resampled_rows);
  for (const uint32_t count : {1u, 3u, 300u, 333u, 700u, 999u, 1001u, 1499u, 2500u, 123457u}) {
    const std::vector<uint16_t> in = stepped_ramp(count, 3);
    const std::vector<uint16_t> out = resampled(buffer, in);
    for (uint32_t i = 0; i < resampled_rows; ++i)
      ASSERT_NE(out[i], 0xBEEF) << count << " values, row " << i;
    if (count >= resampled_rows && count * 2 != resampled_rows * 3) { // the last group's mean
      const uint32_t group = count / resampled_rows;
      const auto last = in.begin() + (resampled_rows - 1) * group;
      EXPECT_EQ(out[resampled_rows - 1], std::accumulate(last, last + group, uint64_t(0)) / group)
          << count << " values";
    }
  }
  // A single value fills every row.
  std::vector<uint16_t> out = resampled(buffer, {42});
  EXPECT_EQ(out, std::vector<uint16_t>(resampled_rows, 42));
  // Nothing, or no line, gives zeros.
  out = resampled(buffer, {});
  EXPECT_EQ(out, std::vector<uint16_t>(resampled_rows, 0));
  std::fill_n(buffer.data, resampled_rows, uint16_t(9));
  buffer.resample(nullptr, 500);
  EXPECT_EQ(std::vector<uint16_t>(buffer.data, buffer.data + resampled_rows),
            std::vector<uint16_t>(resampled_rows, 0));
}
