#pragma once
#include <memory>
#include <string>

#include <wx/app.h>

#include "hosts/relaytray/gui/proxy_kvr_dlg.h"
#include "platform/wxdialogs/stop_on_signals.h"

// The relay program: opens its log, makes the dialog and runs until Exit
// ends the dialog. As a program it also ends on SIGTERM, SIGHUP and SIGINT
// as on Exit.
class CProxyKVRApp final : public wxApp {
public:
  // The program's folder and configuration, its log in the installation's
  // Logs/ folder, the stop signals.
  CProxyKVRApp();
  // Tests name the folders; an empty log path opens no log.
  CProxyKVRApp(CProxyKVRDlg::s_setup setup, std::wstring log_path, bool stop_signals = false);

  bool OnInit() override;
  int OnExit() override;

  // The dialog until it is destroyed, then null.
  CProxyKVRDlg* dialog() const { return m_dialog; }

private:
  CProxyKVRDlg::s_setup m_setup;
  std::wstring m_log_path;
  bool m_stop_signals;
  std::unique_ptr<s_core::s_dialogs::s_stop_on_signals> m_stops;
  CProxyKVRDlg* m_dialog = nullptr;
};
