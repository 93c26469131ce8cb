#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/stoppable_thread.h"

using namespace s_core::s_platform;
using namespace std::chrono;

// The poll's own wait is twice the stop's: only the stop's wake ends it in time.
TEST(stoppable_thread, stop_wakes_a_worker_blocked_in_poll_at_once) {
  s_stoppable_thread t;
  std::atomic<bool> woke{false};
  ASSERT_TRUE(t.start("worker", [&](s_stoppable_thread& self) {
    pollfd p{self.stop_fd(), POLLIN, 0};
    const int ready = ::poll(&p, 1, 60000);
    woke = ready == 1 && (p.revents & POLLIN) && self.stop_requested();
  }));
  EXPECT_FALSE(t.start("worker", [](s_stoppable_thread&) {}));
  EXPECT_TRUE(t.stop(30000));
  EXPECT_TRUE(woke);
  EXPECT_FALSE(t.running());
}

TEST(stoppable_thread, periodic_worker_restarts_after_stop) {
  s_stoppable_thread t;
  for (int round = 0; round < 2; ++round) {
    std::atomic<int> ticks{0};
    ASSERT_TRUE(t.start("worker", [&](s_stoppable_thread& self) {
      while (!self.wait_stop(1))
        ++ticks;
    }));
    while (ticks < 3)
      std::this_thread::sleep_for(milliseconds(1));
    EXPECT_TRUE(t.stop(3000));
  }
}

TEST(stoppable_thread, late_worker_reports_timeout_and_is_still_waited_for) {
  std::atomic<bool> released{false}, finished{false};
  {
    s_stoppable_thread t;
    t.start("worker", [&](s_stoppable_thread&) {
      while (!released)
        std::this_thread::sleep_for(milliseconds(1));
      std::this_thread::sleep_for(milliseconds(50));
      finished = true;
    });
    EXPECT_FALSE(t.stop(10)); // held until after the stop gave up
    released = true;
  }
  // The destructor waited: the worker never outlives its object.
  EXPECT_TRUE(finished);
}

TEST(stoppable_thread, worker_stops_its_own_thread_without_waiting_for_itself) {
  auto* t = new s_stoppable_thread;
  std::atomic<bool> stopped{false}, body_done{false};
  std::atomic<long> stop_ms{-1};
  // Waiting for itself would take the stop's whole time.
  ASSERT_TRUE(t->start("worker", [&](s_stoppable_thread& self) {
    const auto begin = steady_clock::now();
    const bool ok = self.stop(60000);
    const long ms = long(duration_cast<milliseconds>(steady_clock::now() - begin).count());
    // `stop_ms` last: the test reads `stopped` as soon as it sees it.
    stopped = ok && self.stop_requested();
    stop_ms = ms;
    std::this_thread::sleep_for(milliseconds(50));
    body_done = true;
  }));
  while (stop_ms < 0)
    std::this_thread::sleep_for(milliseconds(1));
  EXPECT_TRUE(stopped);
  EXPECT_LT(stop_ms, 30000);
  // The owner still waits for the rest of the body, then may destroy the object.
  EXPECT_TRUE(t->stop(3000));
  EXPECT_TRUE(body_done);
  EXPECT_FALSE(t->running());
  delete t;
}

TEST(stoppable_thread, worker_may_destroy_its_own_thread_object) {
  // The body's captures go with the thread's function, after its last step:
  // once the sentinel is gone, the thread has touched whatever it would.
  auto sentinel = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = sentinel;
  auto* t = new s_stoppable_thread;
  // A stop that waited for its own thread would outlast the watch below.
  ASSERT_TRUE(t->start("worker", [sentinel = std::move(sentinel)](s_stoppable_thread& self) {
    self.stop(60000);
    delete &self;
  }));
  const auto begin = steady_clock::now();
  while (!watch.expired() && steady_clock::now() - begin < seconds(30))
    std::this_thread::sleep_for(milliseconds(1));
  EXPECT_TRUE(watch.expired());
}

TEST(stoppable_thread, worker_carries_its_name_from_its_first_step) {
  // Cut to the kernel's 15 characters rather than refused (the thread would
  // then show the starter's name).
  for (const std::string name : {"bottom-search", "a-name-longer-than-fifteen"}) {
    s_stoppable_thread t;
    std::string seen;
    ASSERT_TRUE(t.start(name.c_str(), [&](s_stoppable_thread&) {
      char shown[64] = {};
      ::pthread_getname_np(::pthread_self(), shown, sizeof shown);
      seen = shown;
    }));
    EXPECT_TRUE(t.stop(3000));
    EXPECT_EQ(seen, name.substr(0, 15));
  }
}
