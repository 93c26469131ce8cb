#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/data_event.h"

using namespace s_core::s_platform;
using namespace std::chrono_literals;

TEST(data_event, stays_set_until_reset_and_a_stop_ends_the_wait) {
  s_data_event event;
  std::atomic<int> wakes{0};
  std::atomic<bool> ended{false};
  // Set twice before the worker runs: a second set after its reset would
  // rightly wake it again.
  event.set();
  event.set();
  s_stoppable_thread worker;
  ASSERT_TRUE(worker.start("worker", [&](s_stoppable_thread& self) {
    while (event.wait(self)) {
      if (++wakes == 3)
        event.reset();
    }
    ended = true;
  }));
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (wakes < 3 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(wakes.load(), 3); // set twice, woken until the worker reset it
  ASSERT_TRUE(worker.stop(1000));
  EXPECT_TRUE(ended);
}
