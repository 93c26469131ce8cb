#pragma once
#include <map>
#include <string>
#include <vector>

#include "rigtune/core/service_password.h"
#include "rigtune/pages/sheet_page.h"

namespace s_core {
struct s_config_data;
}

namespace s_core::s_rigtune {

// The general settings of the display program: language pack and theme
// module (chosen by title from the modules present), full screen, fixed
// window and the user-data folder; and the service password. The
// configuration changes only when the page is staged or applied.
class s_basic_page final : public s_sheet_page {
public:
  static constexpr int template_id = 130;
  enum : int {
    id_language = 1012,
    id_theme = 1053,
    id_fullscreen = 1013,
    id_fixed_window = 1014,
    id_speaker = 1015,
    id_sound_card = 1016,
    id_user_path = 1017,
    id_browse = 1018,
    id_change_password = 1052,
  };

  s_basic_page(s_config_data& config, std::wstring program_folder, s_password_store& passwords,
               i_dialog_runner& runner);

  void on_command(int id) override;
  bool apply() override;
  bool stage() override;

protected:
  void fill() override;

private:
  // Titles as listed (sorted; equal titles both stay) and each title's
  // module path (the later module of equal titles).
  struct s_module_list {
    std::vector<std::wstring> titles;
    std::map<std::wstring, std::wstring> paths;
  };

  // False when the configured module is none of the list's: the first is
  // selected.
  bool fill_modules(int id, const s_module_list& list, const std::wstring& configured);
  std::wstring selected_path(int id, const s_module_list& list);
  void browse();
  void change_password();

  s_config_data& m_config;
  const std::wstring m_program_folder;
  s_password_store& m_passwords;
  i_dialog_runner& m_runner;
  s_module_list m_languages;
  s_module_list m_themes;
};

} // namespace s_core::s_rigtune
