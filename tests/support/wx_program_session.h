#pragma once
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "tests/support/wx_pump.h"

namespace s_core::s_test {

// The toolkit started once for a whole test program that makes windows
// (under the test's virtual display), with a plain application object. A
// test program that includes this header has it.
class s_wx_program_session final : public testing::Environment {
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

inline const bool wx_program_session_registered = [] {
  testing::AddGlobalTestEnvironment(new s_wx_program_session);
  return true;
}();

} // namespace s_core::s_test
