#pragma once
// The toolkit running inside a test process (under Xvfb): an application
// object started without a main loop, and helpers that run the event loop's
// work until a condition holds. One session per test.
#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <functional>
#include <thread>

namespace s_core::s_test {

class s_wx_session {
public:
  s_wx_session() {
    wxApp::SetInstance(new wxApp);
    int argc = 1;
    static char name[] = "kvr700_tests";
    char* argv[] = {name, nullptr};
    m_started = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
  }
  ~s_wx_session() {
    if (!m_started)
      return;
    // Windows destroyed by the test go now, while the toolkit is up.
    pump_until([] { return false; }, std::chrono::milliseconds(50));
    wxTheApp->OnExit();
    wxEntryCleanup();
  }
  s_wx_session(const s_wx_session&) = delete;
  s_wx_session& operator=(const s_wx_session&) = delete;

  bool started() const { return m_started; }

  // Runs the event loop's work until `done` holds or `limit` passed.
  static bool pump_until(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      wxTheApp->Yield(true);
      wxTheApp->ProcessPendingEvents();
      wxTheApp->ProcessIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

private:
  bool m_started = false;
};

} // namespace s_core::s_test
