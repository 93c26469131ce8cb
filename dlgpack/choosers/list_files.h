#pragma once
#include <string>
#include <vector>

#include "dlgpack/choosers/list_ldblclk.h"
#include "dlgpack/framework/os_panel.h"
#include "shared/i_main.h"
#include "shared/os_window_panels.h"

namespace s_core::s_resources {
class i_language;
}

namespace s_core::s_dlgpack {

// The record-file chooser: the files of the records folder that the active
// player can play, by name, one row each with its name (a long one
// shortened, whole while the pointer rests on it), date and begin
// time, duration (or the word for an unfinished file when the player cannot
// tell it), format version and size (from a gigabyte on in gigabytes), all
// as the player reports them, in a font that fits every column of a row in
// the docked column whole; OK or
// a double click reports the chosen file's path through the control
// bundle. The player is asked only through its named parameters, each file
// by its path ("is_right_file" with the path, then the text queries), so
// listing leaves the file it plays alone.
class CListFiles final : public tpl_s_os_panel<s_gui::i_gui_os_listfile_panel>,
                         public i_listen_filenames,
                         public i_list_ldblclk {
public:
  static constexpr int template_id = 7002;
  static constexpr int id_list = 7014;
  static constexpr int id_delete = 7016;

  void connect_delegates(s_gui::s_gui_sounder_delegates* sounder, s_gui::s_gui_ctrl_delegates* ctrl) override;
  void disconnect_delegates(s_gui::s_gui_sounder_delegates* sounder,
                            s_gui::s_gui_ctrl_delegates* ctrl) override;
  // The records folder (with its separator) and the main controller.
  void load(const wchar_t* folder, i_main* main) override;
  void fill_from_player(s_devices::i_device* player) override;
  void update_texts(s_resources::i_language* language);
  // Fires s_listfiles_dlgt with false; the application hides the window.
  void on_close_command() override;

  void on_file_name(const wchar_t* path) override;
  void on_double_click() override { choose(); }
  void on_command(int id) override;

private:
  void init() override;
  void show_rows();
  void choose();
  std::wstring size_text(const std::wstring& megabytes) const;

  s_gui::s_gui_ctrl_delegates* m_ctrl = nullptr;
  std::wstring m_folder;
  i_main* m_main = nullptr;
  std::vector<std::wstring> m_found;
  // The rows listed, the whole name of each whose name is shortened (empty
  // for the others), and the path of each.
  std::vector<std::vector<std::wstring>> m_rows;
  std::vector<std::wstring> m_row_tips;
  std::vector<std::wstring> m_row_paths;
  std::vector<std::wstring> m_headings = std::vector<std::wstring>(5);
  std::wstring m_unfinished = L"loc_unfinished";
  std::wstring m_gigabytes = L"%s GB"; // the pack's "loc_size_gb"
};

} // namespace s_core::s_dlgpack
