#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "panelset/echogram/s_echo_history.h"

using s_core::s_data::s_echo_point;
using s_core::s_gui::s_echo_history;

namespace {

// Pushes lines with the given ping numbers; each point's depth is its ping / 10.
void push_pings(s_echo_history& history, uint32_t first, uint32_t last) {
  for (uint32_t ping = first; ping <= last; ++ping) {
    history.current().ping_number = ping;
    history.current().bottom_depth = ping / 10.0;
    history.push();
  }
}

// Ping numbers from the leftmost column to the newest.
std::vector<uint32_t> columns(const s_echo_history& history) {
  std::vector<uint32_t> pings;
  for (uint32_t i = 0; i < history.capacity(); ++i)
    pings.push_back(history.point(i)->ping_number);
  return pings;
}

s_echo_point key(uint32_t ping) {
  s_echo_point p;
  p.ping_number = ping;
  return p;
}

} // namespace

TEST(echo_history, the_newest_point_is_the_rightmost_column) {
  s_echo_history history;
  ASSERT_TRUE(history.resize(4));
  push_pings(history, 1, 6);
  EXPECT_EQ(columns(history), (std::vector<uint32_t>{3, 4, 5, 6}));
  EXPECT_EQ(history.pushed(), 6u);
  EXPECT_DOUBLE_EQ(history.point(3)->bottom_depth, 0.6);
  EXPECT_EQ(history.point(4), nullptr);
}

TEST(echo_history, resizing_keeps_the_newest_points_rightmost) {
  // The texture's rightmost column always shows the newest line, so after a
  // resize the newest point must still be the last one.
  s_echo_history history;
  ASSERT_TRUE(history.resize(4));
  push_pings(history, 1, 6);

  ASSERT_TRUE(history.resize(8));
  EXPECT_EQ(columns(history), (std::vector<uint32_t>{0, 0, 0, 0, 3, 4, 5, 6}));
  EXPECT_EQ(history.pushed(), 4u);
  push_pings(history, 7, 7);
  EXPECT_EQ(columns(history), (std::vector<uint32_t>{0, 0, 0, 3, 4, 5, 6, 7}));

  ASSERT_TRUE(history.resize(3));
  EXPECT_EQ(columns(history), (std::vector<uint32_t>{5, 6, 7}));
  EXPECT_EQ(history.pushed(), 3u);
  EXPECT_DOUBLE_EQ(history.point(2)->bottom_depth, 0.7);
}

TEST(echo_history, find_ping_returns_the_newest_match) {
  s_echo_history history;
  EXPECT_EQ(history.find_ping(key(5)), -1) << "no array yet";
  ASSERT_TRUE(history.resize(6));
  push_pings(history, 5, 7);
  push_pings(history, 5, 6); // a wrapped frame counter repeats ping numbers
  // Columns: 0, 5, 6, 7, 5, 6.
  EXPECT_EQ(history.find_ping(key(5)), 4);
  EXPECT_EQ(history.find_ping(key(7)), 3);
  EXPECT_EQ(history.find_ping(key(8)), -1);
  EXPECT_EQ(history.find_ping(key(0)), -1) << "0 is no ping, though column 0 holds 0";
}

TEST(echo_history, clear_and_release) {
  s_echo_history history;
  ASSERT_TRUE(history.resize(3));
  push_pings(history, 1, 4);
  history.current().latitude = 59.5;
  history.clear();
  EXPECT_EQ(columns(history), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_DOUBLE_EQ(history.point(2)->bottom_depth, 0);
  EXPECT_EQ(history.pushed(), 0u);
  EXPECT_DOUBLE_EQ(history.current().latitude, 59.5) << "the current point stays";
  EXPECT_EQ(history.current().ping_number, 4u);

  push_pings(history, 9, 9);
  EXPECT_EQ(columns(history), (std::vector<uint32_t>{0, 0, 9}));

  history.release();
  EXPECT_EQ(history.capacity(), 0u);
  EXPECT_EQ(history.pushed(), 0u);
  EXPECT_EQ(history.point(0), nullptr);
  history.push(); // without columns only the count moves
  EXPECT_EQ(history.pushed(), 1u);
}
