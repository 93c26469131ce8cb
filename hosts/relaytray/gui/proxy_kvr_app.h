#pragma once
#include <string>

#include <wx/app.h>

#include "hosts/relaytray/gui/proxy_kvr_dlg.h"

// The relay program: opens its log, makes the dialog and runs until Exit
// ends the dialog.
class CProxyKVRApp final : public wxApp {
public:
  // The program's folder and configuration, its log in the installation's
  // Logs/ folder.
  CProxyKVRApp();
  // Tests name the folders; an empty log path opens no log.
  CProxyKVRApp(CProxyKVRDlg::s_setup setup, std::wstring log_path);

  bool OnInit() override;
  int OnExit() override;

  // The dialog until it is destroyed, then null.
  CProxyKVRDlg* dialog() const { return m_dialog; }

private:
  CProxyKVRDlg::s_setup m_setup;
  std::wstring m_log_path;
  CProxyKVRDlg* m_dialog = nullptr;
};
