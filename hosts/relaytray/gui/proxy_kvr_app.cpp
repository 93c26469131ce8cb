#include "hosts/relaytray/gui/proxy_kvr_app.h"

#include "platform/paths.h"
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
                   s_platform::join_path(s_platform::program_folder(), L"../Logs/relaytray.log")) {}

CProxyKVRApp::CProxyKVRApp(CProxyKVRDlg::s_setup setup, std::wstring log_path)
    : m_setup(std::move(setup)), m_log_path(std::move(log_path)) {}

bool CProxyKVRApp::OnInit() {
  if (!m_log_path.empty())
    s_logger::log_init(m_log_path.c_str(), s_logger::log_all_levels);
  m_dialog = new CProxyKVRDlg(m_setup);
  m_dialog->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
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
  if (!m_log_path.empty())
    s_logger::log_done();
  return wxApp::OnExit();
}
