#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace s_core::s_test {

// The toolkit started once for a whole test program that makes windows
// (under the test's virtual display), with a plain application object. A
// test program that includes this header has it.
class s_wx_session final : public testing::Environment {
public:
  void SetUp() override {
    wxApp::SetInstance(new wxApp);
    int argc = 1;
    char name[] = "kvr-test";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display";
    ASSERT_TRUE(wxTheApp->CallOnInit());
    // The toolkit's own complaints go to the test's output, never into a
    // message box that waits for a click.
    delete wxLog::SetActiveTarget(new wxLogStderr);
  }
  void TearDown() override {
    if (!wxTheApp)
      return;
    wxTheApp->OnExit();
    wxEntryCleanup();
  }
};

inline const bool wx_session_registered = [] {
  testing::AddGlobalTestEnvironment(new s_wx_session);
  return true;
}();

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
