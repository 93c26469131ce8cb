#pragma once
// The weak reference needs the window's declaration before it.
#include <wx/window.h>

#include <wx/weakref.h>

#include <memory>

#include "dlgpack/choosers/list_files.h"
#include "dlgpack/choosers/list_profiles_files.h"
#include "dlgpack/choosers/list_screenshot_files.h"
#include "dlgpack/framework/settings.h"
#include "dlgpack/pages/exit_dlg.h"
#include "dlgpack/ui/docked_window.h"
#include "platform/wxdialogs/wx_dialog_runner.h"
#include "platform/wxdialogs/xrc_resources.h"

namespace s_core::s_dlgpack {

// The library's objects, one of each for as long as it is loaded: the
// settings panel, the three choosers and the exit confirmation; their
// windows between the create entry points and destroy_windows; and, while
// windows exist, the dialog resources and the modal runner over the host's
// window. UI thread only.
class s_library {
public:
  enum e_panel : int { panel_settings, panel_play_files, panel_screenshots, panel_profiles, panel_count };

  s_library();

  // The panel's window as a hidden child of `parent`; false when it cannot
  // be made (an earlier window of the panel goes first).
  bool create(e_panel panel, wxWindow* parent, bool embedded);
  void update_texts(s_resources::i_language* language);
  // Every window, profile chooser first, settings panel last; then the
  // themes' references, the runner and the resources.
  void destroy_windows();
  int run_exit();

  CSettings settings;
  CListFiles play_files;
  CListScreenShotFiles screenshots;
  CListProfilesFiles profiles;
  CExitDlg exit;

private:
  s_dialogs::s_xrc_resources& resources();
  s_dialogs::s_wx_dialog_runner& runner();
  s_dialogs::i_dialog_logic& logic(e_panel panel);
  void on_close_box(e_panel panel);

  std::unique_ptr<s_dialogs::s_xrc_resources> m_resources;
  std::unique_ptr<s_dialogs::s_wx_dialog_runner> m_runner;
  wxWeakRef<s_docked_window> m_windows[panel_count];
  wxWeakRef<wxWindow> m_host;
};

s_library& library();

} // namespace s_core::s_dlgpack
