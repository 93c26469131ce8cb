#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dlgpack/choosers/folder_chooser.h"

namespace s_core::s_resources {
class i_language;
}

namespace s_core::s_dlgpack {

// A named operator profile: the file name without its folder and its last
// four characters, and the path as found.
struct s_profile_entry {
  std::wstring name;
  std::wstring path;
};

// The profile chooser: the profiles ("*.dat") of a folder, loaded with OK
// or a double click and deleted after a question; and a form that saves the
// current settings as a named profile under a password, asking before an
// empty password or an overwrite, and refusing a name that is no file name
// of the folder (check_file_name) or to overwrite a profile kept under
// another password. The choice and the save go to the application through
// the control bundle. A profile the store cannot read is not loaded, and a
// save after which the store cannot read the profile is reported with the
// form kept filled; either is said in an error box.
class CListProfilesFiles final : public s_folder_chooser {
public:
  static constexpr int template_id = 7198;
  enum : int {
    id_list = 7024,
    id_save_group = 7233,
    id_name_label = 7235,
    id_name = 7234,
    id_password_label = 7232,
    id_password = 7231,
    id_save = 7230,
  };

  // Kept; nothing calls it.
  void set_listener(s_gui::i_file_desc_listener* listener) override { m_listener = listener; }
  void open_folder(const wchar_t* folder) override;
  void clear() override;
  void update_texts(s_resources::i_language* language);
  // Fires s_profile_dlgt with 0.
  void on_close_command() override;

  void on_file_name(const wchar_t* path) override;
  void on_double_click() override { load_selected(); }
  void on_command(int id) override;

  const std::vector<s_profile_entry>& entries() const { return m_entries; }

private:
  void init() override;
  void fill_list();
  int selected_row() const;
  void load_selected();
  void save();
  // The profile store's answer to reading `path`: 0 for a profile.
  uint32_t read_code(const std::wstring& path) const;

  s_gui::i_file_desc_listener* m_listener = nullptr;
  std::vector<s_profile_entry> m_entries;
  std::wstring m_column = L"loc_profile_name";
  // The keys until the first texts arrive.
  struct s_messages {
    std::wstring name_empty = L"loc_profile_name_empty";
    std::wstring empty_password = L"loc_profile_empty_password";
    std::wstring rewrite_ask = L"loc_profile_rewrite_ask";
    std::wstring wrong_password = L"loc_profile_nocorr_pass_rewrite";
    std::wstring cannot_open = L"loc_error_open_file";
    std::wstring delete_ask = L"loc_profile_delete_ask";
    std::wstring bad_name = L"loc_file_name_wrong";
    std::wstring long_name = L"loc_file_name_long";
    std::wstring cannot_save = L"loc_error_save_profile";
    std::wstring damaged = L"loc_error_profile_damaged";
  } m_messages;
};

} // namespace s_core::s_dlgpack
