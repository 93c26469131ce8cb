#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <thread>

namespace s_core::s_test {

// Threads of this process right now. ThreadSanitizer starts a helper thread
// of its own with the first thread the program makes, so one thread is made
// and ended before the first count.
inline size_t thread_count() {
  static const bool warmed_up = (std::thread([] {}).join(), true);
  (void)warmed_up;
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// Waits up to `timeout_ms` for the process to have `count` threads. A joined
// thread leaves /proc/self/task a moment after the join returns, so counts
// after a stop are waited for, not read once.
inline bool wait_thread_count(size_t count, int timeout_ms = 2000) {
  for (int waited = 0; thread_count() != count; waited += 5) {
    if (waited >= timeout_ms)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The thread count once threads ended by an earlier test have left: the same
// for 20 ms running. Take it before counting what a test starts.
inline size_t settled_thread_count() {
  size_t n = thread_count();
  for (int same_ms = 0; same_ms < 20; same_ms += 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const size_t now = thread_count();
    if (now != n)
      same_ms = -5;
    n = now;
  }
  return n;
}

} // namespace s_core::s_test
