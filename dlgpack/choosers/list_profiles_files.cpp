/*
 * Lists, loads, deletes and saves the operator profiles of one folder. open_folder has the main
 * controller report every "*.dat" file to on_file_name, sorts the entries by name without case,
 * and posts a refill of the list. on_command sends a row click into the save form, OK to
 * load_selected, the save button to save and delete to the base's delete_file. Loading and saving
 * ask the profile store from m_main->get_profile, releasing each profile after one call, and its
 * result code picks the error box.
 */
#include "dlgpack/choosers/list_profiles_files.h"

#include <algorithm>

#include "dlgpack/choosers/file_name_check.h"
#include "dlgpack/choosers/name_order.h"
#include "dlgpack/framework/texts.h"
#include "platform/wformat.h"
#include "shared/control_delegates.h"
#include "shared/fourcc.h"
#include "shared/i_profile.h"

namespace s_core::s_dlgpack {
namespace {

using s_dialogs::caption_error;
using s_dialogs::caption_warning;
using s_dialogs::e_icon;

const std::wstring extension = L".dat";

// A message with the path in it, built whole.
std::wstring with_path(const std::wstring& format, const std::wstring& path) {
  return s_platform::format_checked(1024, format.c_str(), L"s", path.c_str());
}

} // namespace

void CListProfilesFiles::init() {
  fill_list();
}

void CListProfilesFiles::on_file_name(const wchar_t* path) {
  if (!path)
    return;
  std::wstring name = file_name_of(path);
  // Drops the last four characters, the ".dat" of every found name: "alpha.dat" (9) becomes
  // "alpha"; a name under four characters becomes empty.
  name.resize(name.size() >= 4 ? name.size() - 4 : 0);
  m_entries.push_back({name, path});
}

void CListProfilesFiles::open_folder(const wchar_t* folder) {
  m_folder = folder ? folder : L"";
  if (m_main)
    m_main->find_files(m_folder.c_str(), L"*.dat", this);
  // Entries are appended, not replaced, so a rescan must follow clear; the sort is stable, so
  // names differing only in case keep the order they were found in.
  std::stable_sort(
      m_entries.begin(), m_entries.end(),
      [](const s_profile_entry& a, const s_profile_entry& b) { return by_name(a.name, b.name); });
  // The refill runs later, from the view's queue, not inside open_folder.
  if (view())
    view()->post([this] { fill_list(); });
}

void CListProfilesFiles::clear() {
  m_entries.clear();
  fill_list();
}

// Rows are built in m_entries order, so a row index is an entry index; selected_row and on_command
// rely on that.
void CListProfilesFiles::fill_list() {
  if (!view())
    return;
  std::vector<s_dialogs::t_row> rows;
  for (const s_profile_entry& entry : m_entries)
    rows.push_back({entry.name});
  view()->set_columns(id_list, {m_column});
  view()->set_rows(id_list, rows);
}

int CListProfilesFiles::selected_row() const {
  const int row = view() ? view()->selection(id_list) : -1;
  // No view, no selection, or a row beyond the entries (-1, or a list longer than m_entries) all
  // give -1.
  return row >= 0 && size_t(row) < m_entries.size() ? row : -1;
}

void CListProfilesFiles::update_texts(s_resources::i_language* language) {
  m_column = text_of(language, "loc_profile_name");
  m_messages.name_empty = text_of(language, "loc_profile_name_empty");
  m_messages.empty_password = text_of(language, "loc_profile_empty_password");
  m_messages.rewrite_ask = text_of(language, "loc_profile_rewrite_ask");
  m_messages.wrong_password = text_of(language, "loc_profile_nocorr_pass_rewrite");
  m_messages.cannot_open = text_of(language, "loc_error_open_file");
  m_messages.delete_ask = text_of(language, "loc_profile_delete_ask");
  m_messages.bad_name = text_of(language, "loc_file_name_wrong");
  m_messages.long_name = text_of(language, "loc_file_name_long");
  m_messages.cannot_save = text_of(language, "loc_error_save_profile");
  m_messages.damaged = text_of(language, "loc_error_profile_damaged");
  // Until this runs, the messages and the column keep their language keys as text.
  m_error_format = text_of(language, "loc_error_cannot_delete_file");
  if (!view())
    return;
  const std::pair<int, const char*> captions[] = {
      {s_dialogs::id_ok, "loc_btn_load"},       {id_delete, "loc_btn_delete"},
      {id_save_group, "loc_save_curr_profile"}, {id_name_label, "loc_save_name_profile"},
      {id_password_label, "loc_save_password"}, {id_save, "loc_btn_save"},
  };
  for (const auto& [id, key] : captions)
    view()->set_text(id, text_of(language, key));
  view()->set_title(text_of(language, "loc_list_profiles"));
  // Refilled so the column heading takes the new text.
  fill_list();
}

void CListProfilesFiles::on_command(int id) {
  if (!view())
    return;
  switch (id) {
  case id_list:
    // A clicked row fills the form with its name and an empty password, so saving next asks to
    // rewrite that profile.
    if (const int row = selected_row(); row >= 0) {
      view()->set_text(id_name, m_entries[size_t(row)].name);
      view()->set_text(id_password, L"");
    }
    break;
  case s_dialogs::id_ok: load_selected(); break;
  case id_save: save(); break;
  case id_delete:
    if (const int row = selected_row(); row >= 0 && can_act())
      delete_file(m_entries[size_t(row)].path, m_messages.delete_ask);
    break;
  default: break;
  }
}

void CListProfilesFiles::load_selected() {
  const int row = can_act() ? selected_row() : -1;
  if (row < 0)
    return;
  const std::wstring& path = m_entries[size_t(row)].path;
  // Any nonzero code means the store refused the file: the code compared with fourcc("PFCO") gets
  // the cannot-open message, every other one the damaged-profile message.
  if (const uint32_t code = read_code(path)) {
    const std::wstring& format = code == fourcc("PFCO") ? m_messages.cannot_open : m_messages.damaged;
    view()->message(with_path(format, path), caption_error, e_icon::error);
    return;
  }
  report_choice(path);
}

uint32_t CListProfilesFiles::read_code(const std::wstring& path) const {
  s_result result;
  if (i_profile* profile = m_main->get_profile()) {
    void* data = nullptr;
    int size = 0;
    // Only the store's result code is used; the profile object is released right after this single
    // call.
    profile->load(&result, path.c_str(), &data, &size);
    profile->release();
  }
  return result.code;
}

void CListProfilesFiles::save() {
  if (!can_act())
    return;
  const std::wstring name = view()->text(id_name);
  const std::wstring password = view()->text(id_password);
  if (name.empty()) {
    view()->message(m_messages.name_empty, caption_error, e_icon::error);
    return;
  }
  // A name with a character a file name cannot hold, or too long once ".dat" is added, stops the
  // save with its own message.
  switch (check_file_name(name, extension)) {
  case e_file_name::bad_character: view()->message(m_messages.bad_name, caption_error, e_icon::error); return;
  case e_file_name::too_long: view()->message(m_messages.long_name, caption_error, e_icon::error); return;
  case e_file_name::ok: break;
  }
  // Answering no to the empty-password question leaves the form as it is.
  if (password.empty() && !view()->ask_yes_no(m_messages.empty_password, caption_warning, e_icon::warning))
    return;
  // A name of the list in other case is that profile too: the operator
  // rewrites it, rather than keeping two he cannot tell apart.
  const auto kept = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const s_profile_entry& entry) { return same_name(entry.name, name); });
  const bool listed = kept != m_entries.end();
  if (listed && !view()->ask_yes_no(m_messages.rewrite_ask, caption_warning, e_icon::warning))
    return;
  // A listed name keeps the existing file's path and spelling; a new one is built, e.g. folder
  // "profiles\" and "alpha" give "profiles\alpha.dat".
  const std::wstring path = listed ? kept->path : m_folder + name + extension;
  // Only a profile being rewritten has its password checked: the fourcc("PFCO") code gets the
  // cannot-open box, fourcc("PPNC") the wrong-password box, and either stops the save.
  if (listed) {
    s_result result;
    if (i_profile* profile = m_main->get_profile()) {
      profile->check_password(&result, path.c_str(), password.c_str());
      profile->release();
    }
    if (result.code == fourcc("PFCO")) {
      view()->message(with_path(m_messages.cannot_open, path), caption_error, e_icon::error);
      return;
    }
    if (result.code == fourcc("PPNC")) {
      view()->message(m_messages.wrong_password, caption_error, e_icon::error);
      return;
    }
  }
  m_ctrl->s_save_curr_profile_dlgt.invoke(path.c_str(), password.c_str());
  // The application writes it at once; a file the store cannot read back
  // was not saved (the application has logged why), and the form stays.
  if (read_code(path)) {
    view()->message(with_path(m_messages.cannot_save, path), caption_error, e_icon::error);
    return;
  }
  view()->set_text(id_name, L"");
  view()->set_text(id_password, L"");
  // A copy of the folder is passed, not m_folder's own buffer, since open_folder reassigns
  // m_folder from the pointer it gets; clear empties the entries so the rescan does not list every
  // profile twice.
  const std::wstring folder = m_folder;
  clear();
  open_folder(folder.c_str());
}

void CListProfilesFiles::on_close_command() {
  // Nothing is fired before the delegates and the main controller are there.
  if (m_ctrl && m_main)
    m_ctrl->s_profile_dlgt.invoke(0);
}

} // namespace s_core::s_dlgpack
