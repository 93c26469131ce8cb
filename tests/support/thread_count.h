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

// Waits up to `timeout_ms` for the process to have `count` threads.
inline bool wait_thread_count(size_t count, int timeout_ms = 2000) {
  for (int waited = 0; thread_count() != count; waited += 5) {
    if (waited >= timeout_ms)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

} // namespace s_core::s_test
