#pragma once
#include <chrono>
#include <thread>

namespace s_core::s_test {

// Looks at a condition every few milliseconds until it holds (true) or
// `timeout_ms` passed (false), for states that nothing signals, such as a
// link's open flag or a file appearing.
template <class P> bool poll_until(P condition, int timeout_ms = 5000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

} // namespace s_core::s_test
