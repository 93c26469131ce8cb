// Packet timestamps: hundredths of a second since 2010-02-01 00:00 UTC that
// follow the clock and never go back, across threads and at any rate. Each
// test keeps its own sequence or bounds the process-wide stamps by clock
// readings, so the order and repetition of tests does not matter.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "protocol/timestamp.h"
#include "shared/i_packet.h"

using namespace std::chrono;
using namespace s_core::s_proto;

namespace {

uint64_t clock_now() {
  return protocol_time(system_clock::now());
}

// The busiest station: four transceivers pinging every 50 ms, each frame
// giving two echo lines and four sensor packets, the depth output once a
// ping, and NMEA input at about 130 packets a second: 630 stamps a second.
int packets_in_ping_cycle(int cycle) {
  constexpr int transceivers = 4, per_frame = 6, depth = 1;
  const int nmea = cycle % 2 ? 7 : 6;
  return transceivers * per_frame + depth + nmea;
}
constexpr int cycles_per_second = 20;

} // namespace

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

TEST(timestamp, a_sequence_follows_the_clock_and_never_goes_back) {
  struct step {
    const char* what;
    uint64_t clock;
    uint64_t steady;
    uint64_t stamp;
  };
  const step steps[] = {
      {"first stamp", 5000, 100, 5000},
      {"same hundredth", 5000, 100, 5000},
      {"clock moved on", 5003, 103, 5003},
      {"clock set back", 4000, 103, 5003},
      {"set back, a second on", 4100, 203, 5102},
      {"still behind", 5050, 253, 5152},
      {"caught up", 5200, 300, 5200},
      {"set forward", 9000, 301, 9000},
  };
  s_stamp_sequence sequence;
  for (const step& s : steps)
    EXPECT_EQ(sequence.next(s.clock, s.steady), s.stamp) << s.what;
}

// The wall clock set back and forward by any amount at any moment, read
// every few hundredths of a monotonic clock: the stamps never go back, go
// on at least as fast as the monotonic clock (less a hundredth for each
// move back, the two clocks' roundings), never run ahead of the wall
// clock by more than it was set back in all, and are the wall clock's own
// once it is ahead of where the monotonic clock would carry them.
RC_GTEST_PROP(timestamp, a_clock_set_back_or_forward_never_stops_the_stamps, ()) {
  s_stamp_sequence sequence;
  uint64_t steady = 1000, offset = 4'000'000'000; // the wall clock = steady + offset
  uint64_t set_back = 0, moves_back = 0;          // in all, and how often
  uint64_t first_steady = steady, first = sequence.next(steady + offset, steady), last = first;
  uint64_t last_steady = steady;
  const int steps = *rc::gen::inRange(1, 300);
  for (int i = 0; i < steps; ++i) {
    steady += *rc::gen::inRange(0, 300);
    if (*rc::gen::inRange(0, 8) == 0) {
      const int64_t move = *rc::gen::inRange(-360000, 360000);
      RC_LOG() << "at " << steady << " the wall clock is set by " << move << " hundredths\n";
      if (move < 0) {
        set_back += uint64_t(-move);
        ++moves_back;
      }
      offset = uint64_t(int64_t(offset) + move);
    }
    const uint64_t clock = steady + offset;
    const uint64_t stamp = sequence.next(clock, steady);
    RC_LOG() << "at " << steady << " clock " << clock << ": stamp " << stamp << "\n";
    RC_ASSERT(stamp >= last);
    RC_ASSERT(stamp - first + moves_back + 1 >= steady - first_steady);
    RC_ASSERT(stamp <= clock + set_back);
    if (clock >= last + (steady - last_steady))
      RC_ASSERT(stamp == clock);
    last = stamp;
    last_steady = steady;
  }
}

// An hour of the busiest station's packets, far more than a hundred a
// second, on a simulated clock: the stamps stay with it.
TEST(timestamp, an_hour_at_the_full_station_rate_stays_with_the_clock) {
  s_stamp_sequence sequence;
  const uint64_t start = 4'000'000'000;
  uint64_t ahead = 0, last = 0, stamps = 0;
  for (int cycle = 0; cycle < 3600 * cycles_per_second; ++cycle) {
    const uint64_t clock = start + uint64_t(cycle) * 100 / cycles_per_second;
    for (int n = packets_in_ping_cycle(cycle); n > 0; --n, ++stamps) {
      const uint64_t stamp = sequence.next(clock, clock - start);
      ASSERT_GE(stamp, last);
      ahead = std::max(ahead, stamp - clock);
      last = stamp;
    }
  }
  EXPECT_GT(stamps, 3600u * 600);
  EXPECT_LE(ahead, 100u) << "more than a second ahead of the clock";
  RecordProperty("hundredths_ahead", int(ahead));
}

// Eight threads asking as fast as they can, hundreds of thousands of stamps
// a second: each thread's stamps never go back, and every stamp lies between
// clock readings taken just before and just after it.
TEST(timestamp, threads_get_stamps_within_their_clock_readings) {
  constexpr int threads = 8, per_thread = 20000;
  struct reading {
    uint64_t before, stamp, after;
  };
  std::vector<std::vector<reading>> got(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&got, t] {
      got[t].reserve(per_thread);
      for (int i = 0; i < per_thread; ++i) {
        reading r;
        r.before = clock_now();
        r.stamp = generate_timestamp();
        r.after = clock_now();
        got[t].push_back(r);
      }
    });
  for (auto& th : pool)
    th.join();
  for (const auto& g : got) {
    for (size_t i = 0; i < g.size(); ++i) {
      ASSERT_LE(g[i].before, g[i].stamp);
      ASSERT_LE(g[i].stamp, g[i].after) << "ahead of the clock";
      if (i) {
        ASSERT_LE(g[i - 1].stamp, g[i].stamp);
      }
    }
  }
}

// One second of the busiest station on the real clock: no stamp is ahead of
// a clock reading taken right after it.
TEST(timestamp, the_full_station_rate_on_the_real_clock_stays_with_it) {
  const auto start = steady_clock::now();
  uint64_t last = 0;
  int64_t ahead = 0;
  for (int cycle = 0; cycle < cycles_per_second; ++cycle) {
    std::this_thread::sleep_until(start + milliseconds(1000 / cycles_per_second) * cycle);
    for (int n = packets_in_ping_cycle(cycle); n > 0; --n) {
      const uint64_t stamp = generate_timestamp();
      const uint64_t clock = clock_now();
      ASSERT_GE(stamp, last);
      ahead = std::max(ahead, int64_t(stamp) - int64_t(clock));
      last = stamp;
    }
  }
  EXPECT_LE(ahead, 0) << ahead << " hundredths ahead of the clock";
}
