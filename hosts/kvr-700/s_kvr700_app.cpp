#include "hosts/kvr-700/s_kvr700_app.h"

#include <X11/Xlib.h>
#include <wx/event.h>

#include <cstdio>

#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/program_start.h"
#include "platform/utf16.h"

namespace s_core::s_kvr700 {

s_kvr700_app::s_kvr700_app() {
  SetAppName("kvr-700");
}

bool s_kvr700_app::OnInit() {
  // Idle and update-UI events go only to windows that ask for them (none
  // does): otherwise every pass of the toolkit's idle processing sends both
  // to every window, the docked pages and each of their controls.
  wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
  wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
  // From here on a stop signal ends the program as the operator's exit
  // does: the loop left (or never entered), then the shutdown.
  m_stops = std::make_unique<s_dialogs::s_stop_on_signals>([this] { ExitMainLoop(); });
  // A failed start ends the program with 0 in OnRun, as a finished one
  // does; one the interlock refused ends with 1, as the utility's does, so
  // a script that starts it knows the display is not up.
  m_frame = new s_display_frame();
  m_program = std::make_unique<s_display_program>(s_platform::program_folder());
  m_started = m_program->start(*m_frame);
  if (m_started) {
    m_frame->Show();
    m_frame->events().start_timer();
  }
  return true;
}

int s_kvr700_app::OnRun() {
  const int code = m_program->refused() ? 1 : m_started && !m_stops->signal() ? wxApp::OnRun() : 0;
  m_program->shut_down(m_stops->signal());
  m_program.reset();
  // The window outlived the application, which drew into it to the end.
  m_frame->Destroy();
  m_frame = nullptr;
  return code;
}

namespace {

constexpr const char* usage = R"(usage: kvr-700 [--help]
The display program of the fishing echo sounder: the echograms, bottom,
alarms and ship data of the installation whose program folder holds it
(its configuration.xml, written by the configuration utility bin/rigtune),
on the X display $DISPLAY. It takes no options. Its log is
Logs/sounder.log beside the program folder. Alt+x or the close box ends it
after the exit confirmation; SIGTERM, SIGHUP and SIGINT (Ctrl+C) end it as
its exit does, its settings saved and its recordings finished.
)";

} // namespace

int run_display_program(int argc, char** argv) {
  if (s_platform::answers_help(argc, argv, usage))
    return 0;
  // Before any other call into Xlib, the look for a display included.
  XInitThreads();
  if (const std::string sentence = s_platform::missing_display("kvr-700"); !sentence.empty()) {
    std::fprintf(stderr, "%s\n", sentence.c_str());
    log_start_without_display(s_platform::program_folder(), s_platform::from_utf8(sentence));
    return 1;
  }
  s_platform::keep_modules_for_leak_report();
  wxApp::SetInstance(new s_kvr700_app);
  return wxEntry(argc, argv);
}

} // namespace s_core::s_kvr700
