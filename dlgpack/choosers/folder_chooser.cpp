/*
 * Actions the file choosers share: deleting a file once the operator says Yes and then refilling
 * the list from the kept folder, and handing the chosen path to the control delegates.
 */
#include "dlgpack/choosers/folder_chooser.h"

#include "platform/wformat.h"
#include "shared/control_delegates.h"
#include "shared/s_result.h"

namespace s_core::s_dlgpack {

std::wstring file_name_of(const std::wstring& path) {
  // Either separator ends the folder part; a path with none is its own name, and one ending in a
  // separator gives an empty name.
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void s_folder_chooser::delete_file(const std::wstring& path, const std::wstring& question) {
  if (!view()->ask_yes_no(question, s_dialogs::caption_question, s_dialogs::e_icon::question))
    return;
  s_result result;
  m_main->remove_file(&result, path.c_str());
  // On failure the list stays as it was; the message shows the path and result.detail as a number.
  if (!result.ok()) {
    view()->message(
        s_platform::format_checked(1024, m_error_format.c_str(), L"sd", path.c_str(), int(result.detail)),
        s_dialogs::caption_error, s_dialogs::e_icon::error);
    return;
  }
  const std::wstring folder = m_folder;
  clear();
  open_folder(folder.c_str());
}

void s_folder_chooser::report_choice(const std::wstring& path) {
  m_ctrl->s_choosed_file_dlgt.invoke(path.c_str());
  view()->drop_focus();
}

} // namespace s_core::s_dlgpack
