#pragma once
#include <wx/app.h>

#include <memory>

#include "hosts/kvr-700/s_display_program.h"
#include "platform/wxdialogs/stop_on_signals.h"

namespace s_core::s_kvr700 {

// The display program: its window, the start-up, the message loop with the
// 5 ms drawing timer, and the shutdown once the application has asked the
// loop to end. SIGTERM, SIGHUP and SIGINT end it as the operator's exit
// does, without the confirmation. The exit code is 0.
class s_kvr700_app final : public wxApp {
public:
  s_kvr700_app();
  bool OnInit() override;
  int OnRun() override;

private:
  s_display_frame* m_frame = nullptr;
  std::unique_ptr<s_display_program> m_program;
  std::unique_ptr<s_dialogs::s_stop_on_signals> m_stops;
  bool m_started = false;
};

// The program's entry, for main and the test driver alike: the toolkit
// started with a thread-safe Xlib (the picture loader makes its GL context
// current from its own thread).
int run_display_program(int argc, char** argv);

} // namespace s_core::s_kvr700
