/*
 * Sets up and tears down the relay program around its dialog. OnInit installs the stop-signal
 * handling, opens the log and creates the dialog, watching for its destruction to end the main
 * loop. OnExit logs which signal ended the program and closes the log. The dialog pointer is
 * cleared when the dialog goes, so a later signal ends the loop directly.
 */
#include "hosts/relaytray/gui/proxy_kvr_app.h"

#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/stop_signals.h"
#include "shared/s_logger.h"

using namespace s_core;

namespace {

CProxyKVRDlg::s_setup program_setup() {
  CProxyKVRDlg::s_setup setup;
  setup.base_folder = s_platform::program_folder();
  return setup;
}

} // namespace

CProxyKVRApp::CProxyKVRApp()
    : CProxyKVRApp(program_setup(),
                   s_platform::join_path(s_platform::program_folder(), L"../Logs/relaytray.log"), true) {}

CProxyKVRApp::CProxyKVRApp(CProxyKVRDlg::s_setup setup, std::wstring log_path, bool stop_signals)
    : m_setup(std::move(setup)), m_log_path(std::move(log_path)), m_stop_signals(stop_signals) {}

bool CProxyKVRApp::OnInit() {
  // A stop signal ends the relay as Exit does.
  if (m_stop_signals) {
    s_platform::keep_modules_for_leak_report();
    m_stops = std::make_unique<s_dialogs::s_stop_on_signals>([this] {
      // While the dialog lives, a signal destroys it, so its own teardown runs and the destroy
      // handler then ends the loop; without a dialog the loop is ended at once.
      if (m_dialog)
        m_dialog->Destroy();
      else
        ExitMainLoop();
    });
  }
  if (!m_log_path.empty())
    s_logger::log_init(m_log_path.c_str(), s_logger::log_all_levels);
  m_dialog = new CProxyKVRDlg(m_setup);
  m_dialog->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
    // The destroy event also arrives for the dialog's child windows, so only the dialog's own
    // event ends the program; Skip passes the event on.
    if (event.GetEventObject() == m_dialog) {
      m_dialog = nullptr;
      ExitMainLoop();
    }
    event.Skip();
  });
  SetTopWindow(m_dialog);
  return true;
}

int CProxyKVRApp::OnExit() {
  // Without a log there is nothing to write or close.
  if (m_log_path.empty())
    return wxApp::OnExit();
  // A signal() of 0 means no signal ended the program.
  if (const int signal = m_stops ? m_stops->signal() : 0)
    s_logger::log_f(L"Ended on %s as on Exit", L"", 0, s_logger::INFO,
                    s_platform::s_stop_signals::name(signal).c_str());
  s_logger::log_done();
  return wxApp::OnExit();
}
