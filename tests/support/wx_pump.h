#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include <wx/app.h>

namespace s_core::s_test {

// Runs the event loop's work until `done` holds (true) or `timeout_ms`
// passed (false).
inline bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A moment of the event loop's work (pending events, idle, deferred
// deletions), for what must not happen or only settles.
inline void pump(int ms = 100) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  pump_until([&] { return std::chrono::steady_clock::now() > end; }, ms + 1000);
}

} // namespace s_core::s_test
