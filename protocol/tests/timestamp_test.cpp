// Packet timestamps: hundredths of a second since 2010-02-01 00:00 UTC,
// strictly increasing across threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "protocol/timestamp.h"
#include "shared/i_packet.h"

using namespace std::chrono;
using namespace s_core::s_proto;

TEST(timestamp, epoch_arithmetic_from_an_injected_clock) {
  const sys_days epoch{year{2010} / February / 1};
  struct row {
    system_clock::time_point at;
    uint64_t stamp;
  };
  const row rows[] = {
      {epoch, 0},
      {epoch + seconds(1) + milliseconds(500), 150},
      {epoch + milliseconds(1999), 199}, // hundredths are cut, not rounded
      {epoch + hours(1) + milliseconds(990), 360099},
      {sys_days{year{2010} / March / 1}, 28ull * 86400 * 100},
      {sys_days{year{2013} / May / 7} + hours(10) + minutes(11) + seconds(12) + milliseconds(345),
       (uint64_t(sys_days{year{2013} / May / 7}.time_since_epoch().count() -
                 epoch.time_since_epoch().count()) *
            86400 +
        10 * 3600 + 11 * 60 + 12) *
               100 +
           34},
      {epoch - seconds(1), 0}, // a clock set before the epoch
  };
  for (const auto& r : rows)
    EXPECT_EQ(protocol_time(r.at), r.stamp);
}

TEST(timestamp, follows_the_clock_and_never_repeats_when_the_clock_stands) {
  const uint64_t now = protocol_time(system_clock::now());
  const uint64_t a = next_timestamp(now + 500);
  EXPECT_EQ(a, now + 500);
  EXPECT_EQ(next_timestamp(now + 500), a + 1); // same hundredth
  EXPECT_EQ(next_timestamp(now), a + 2);       // clock went back
  EXPECT_EQ(next_timestamp(a + 10), a + 10);   // clock moved ahead again
  // The exported function stays above everything handed out so far.
  EXPECT_GT(generate_timestamp(), a + 10);
}

TEST(timestamp, eight_threads_get_unique_increasing_stamps) {
  constexpr int threads = 8, per_thread = 20000;
  std::vector<std::vector<uint64_t>> got(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&got, t] {
      got[t].reserve(per_thread);
      for (int i = 0; i < per_thread; ++i)
        got[t].push_back(generate_timestamp());
    });
  for (auto& th : pool)
    th.join();
  std::vector<uint64_t> all;
  for (const auto& g : got) {
    // Strictly increasing within each thread...
    EXPECT_TRUE(std::adjacent_find(g.begin(), g.end(), std::greater_equal<>{}) == g.end());
    all.insert(all.end(), g.begin(), g.end());
  }
  // ...and no value handed to two threads.
  std::sort(all.begin(), all.end());
  EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end());
}
