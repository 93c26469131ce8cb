#pragma once
#include <string>

#include "dlgpack/choosers/list_ldblclk.h"
#include "dlgpack/framework/os_panel.h"
#include "shared/i_main.h"
#include "shared/os_window_panels.h"

namespace s_core::s_dlgpack {

// The name of a file without its folder (either separator).
std::wstring file_name_of(const std::wstring& path);

// What the profile and screenshot choosers share: the control bundle
// between connect and disconnect, the main controller of load (its folder
// is not used), the folder of the last open_folder, and deleting the
// selected file after a question. Neither acts on the operator's input
// while its bundle or its main controller is missing.
class s_folder_chooser : public tpl_s_os_panel<s_gui::i_gui_os_listfile_echo_panel>,
                         public i_listen_filenames,
                         public i_list_ldblclk {
public:
  static constexpr int id_delete = 7016;

  void connect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates* ctrl) override {
    m_ctrl = ctrl;
  }
  void disconnect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    m_ctrl = nullptr;
  }
  void load(const wchar_t*, i_main* main) override { m_main = main; }

protected:
  // The bundle and the main controller, for acting on input.
  bool can_act() const { return m_ctrl && m_main && view(); }
  // Asks `question`; on Yes deletes the file and refills the list (clear,
  // then open_folder with the kept folder); a failure is shown with
  // `error_format` (the path and the failure's number).
  void delete_file(const std::wstring& path, const std::wstring& question);
  // Reports the chosen file and lets the keyboard focus go.
  void report_choice(const std::wstring& path);

  s_gui::s_gui_ctrl_delegates* m_ctrl = nullptr;
  i_main* m_main = nullptr;
  std::wstring m_folder;
  std::wstring m_error_format = L"loc_error_cannot_delete_file";
};

} // namespace s_core::s_dlgpack
