#pragma once
// The toolkit running inside a test process (under Xvfb): an application
// object started without a main loop, and the event loop's work run until a
// condition holds. One session per test.
#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <functional>

#include "tests/support/wx_pump.h"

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
    pump(50);
    wxTheApp->OnExit();
    wxEntryCleanup();
  }
  s_wx_session(const s_wx_session&) = delete;
  s_wx_session& operator=(const s_wx_session&) = delete;

  bool started() const { return m_started; }

  // Runs the event loop's work until `done` holds or `limit` passed.
  static bool pump_until(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return s_test::pump_until(done, static_cast<int>(limit.count()));
  }

private:
  bool m_started = false;
};

} // namespace s_core::s_test
