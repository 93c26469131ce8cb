#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>

#include "platform/stoppable_thread.h"

using namespace s_core::s_platform;
using namespace std::chrono;

TEST(stoppable_thread, stop_wakes_a_worker_blocked_in_poll_at_once) {
  s_stoppable_thread t;
  std::atomic<bool> woke{false};
  ASSERT_TRUE(t.start([&](s_stoppable_thread& self) {
    pollfd p{self.stop_fd(), POLLIN, 0};
    ::poll(&p, 1, 60000);
    woke = self.stop_requested();
  }));
  EXPECT_FALSE(t.start([](s_stoppable_thread&) {}));
  const auto begin = steady_clock::now();
  EXPECT_TRUE(t.stop(3000));
  EXPECT_LT(steady_clock::now() - begin, milliseconds(1000));
  EXPECT_TRUE(woke);
  EXPECT_FALSE(t.running());
}

TEST(stoppable_thread, periodic_worker_restarts_after_stop) {
  s_stoppable_thread t;
  for (int round = 0; round < 2; ++round) {
    std::atomic<int> ticks{0};
    ASSERT_TRUE(t.start([&](s_stoppable_thread& self) {
      while (!self.wait_stop(1))
        ++ticks;
    }));
    while (ticks < 3)
      std::this_thread::sleep_for(milliseconds(1));
    EXPECT_TRUE(t.stop(3000));
  }
}

TEST(stoppable_thread, late_worker_reports_timeout_and_is_still_waited_for) {
  std::atomic<bool> finished{false};
  {
    s_stoppable_thread t;
    t.start([&](s_stoppable_thread&) {
      std::this_thread::sleep_for(milliseconds(200));
      finished = true;
    });
    EXPECT_FALSE(t.stop(10));
  }
  // The destructor waited: the worker never outlives its object.
  EXPECT_TRUE(finished);
}
