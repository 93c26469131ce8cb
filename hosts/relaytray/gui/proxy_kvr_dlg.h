#pragma once
#include <memory>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "hosts/relaytray/core/i_listener_helper.h"
#include "hosts/relaytray/core/s_relay_controls.h"
#include "hosts/relaytray/core/s_relay_core.h"
#include "hosts/relaytray/gui/s_icon_tray.h"

class wxCommandEvent;

// The relay's dialog (resource 102) over the core: the port-type radio
// buttons, the Start box, "Port Settings", Exit and the status line, with
// the program's icon in the desktop's tray. It starts hidden in the tray;
// a double click on the icon shows and hides it, its close box hides it, and
// only Exit ends the program. Where the desktop has no tray, or the start-up
// failed, it starts shown instead, so that the user can reach it and read
// why. "&About..." is on the tray icon's menu and the dialog's own. Once a
// second the status line takes in the relay's count of dropped sentences.
class CProxyKVRDlg final : public wxDialog, public s_core::s_relaytray::i_listener_helper {
public:
  struct s_setup {
    std::wstring base_folder; // holds devices/ and links/
    std::wstring file_name = s_core::s_relaytray::s_relay_core::configuration_file;
    s_core::s_relaytray::s_tick_pace pace;
  };

  // Loads the dialog from the resources and initialises it: icons, tray,
  // InitCore, the controls.
  explicit CProxyKVRDlg(const s_setup& setup);
  // Ends the relay, then removes the tray icon.
  ~CProxyKVRDlg() override;

  void InitCore(const std::wstring& base_folder, const std::wstring& file_name);
  void StartRelay();
  void StopRelay();

  // The sharing client's news go to the user-interface thread.
  void on_client_started() override;
  void on_client_connected() override;
  void on_client_stopped() override;

  // The About box (resource 100), made for the caller.
  std::unique_ptr<wxDialog> make_about_box();

  s_core::s_relaytray::s_relay_core& core() { return *m_core; }
  const s_core::s_relaytray::s_relay_view& view() const { return m_controls.view(); }
  s_core::s_relaytray::s_icon_tray& tray() { return *m_tray; }

private:
  void show_view();
  void toggle_shown();
  void show_about();
  void on_port_type(wxCommandEvent& event);
  void on_close(wxCloseEvent& event);

  const s_setup m_setup;
  std::unique_ptr<s_core::s_relaytray::s_relay_core> m_core;
  s_core::s_relaytray::s_relay_controls m_controls;
  std::unique_ptr<s_core::s_relaytray::s_icon_tray> m_tray;
  wxTimer m_refresh;
};
