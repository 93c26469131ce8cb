#pragma once
#include <gtest/gtest.h>

#include <wx/log.h>

#include <optional>

#include "tests/support/wx_session.h"

namespace s_core::s_test {

// The toolkit's messages on the test's output; an error (a resource the
// toolkit cannot read, say) fails the test that caused it, because the
// program would show it in a message box that waits for a click.
inline int& expected_errors() {
  static int count = 0;
  return count;
}

class s_wx_failing_log final : public wxLogStderr {
protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override {
    wxLogStderr::DoLogRecord(level, message, info);
    if (level <= wxLOG_Error && expected_errors() == 0)
      ADD_FAILURE() << "the toolkit reported: " << message.utf8_string();
  }
};

// While one lives, the toolkit's errors are what the test provokes.
class s_wx_errors_expected {
public:
  s_wx_errors_expected() { ++expected_errors(); }
  ~s_wx_errors_expected() { --expected_errors(); }
  s_wx_errors_expected(const s_wx_errors_expected&) = delete;
  s_wx_errors_expected& operator=(const s_wx_errors_expected&) = delete;
};

// The toolkit started once for a whole test program that makes windows
// (under the test's virtual display), with a plain application object. A
// test program that includes this header has it.
class s_wx_program_session final : public testing::Environment {
public:
  void SetUp() override {
    m_session.emplace();
    ASSERT_TRUE(m_session->started()) << "no display";
    delete wxLog::SetActiveTarget(new s_wx_failing_log);
  }
  void TearDown() override { m_session.reset(); }

private:
  std::optional<s_wx_session> m_session;
};

inline const bool wx_program_session_registered = [] {
  testing::AddGlobalTestEnvironment(new s_wx_program_session);
  return true;
}();

} // namespace s_core::s_test
