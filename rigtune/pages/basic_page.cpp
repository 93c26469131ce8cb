/*
 * Fills the general settings page from the configuration and the module folders, and writes the
 * controls back into the configuration only when the page is staged or applied. fill lists the
 * language and theme modules by title and selects the configured one, or the first when the
 * configured one is gone. It keeps both lists in members because stage maps each selected index
 * back to a module path through them. Most control commands only mark the page changed; the browse
 * and password buttons open their own dialogs.
 */
#include "rigtune/pages/basic_page.h"

#include <algorithm>
#include <cwctype>

#include "config/s_config_data.h"
#include "platform/wformat.h"
#include "rigtune/pages/module_files.h"
#include "rigtune/pages/password_dialogs.h"

namespace s_core::s_rigtune {
namespace {

// Drop-down lists sort their titles without regard to letter case.
bool title_before(const std::wstring& a, const std::wstring& b) {
  // Compares letter by letter after towlower, so "alpha" sorts before "Beta", and a title that is
  // a prefix of a longer one comes first.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return std::towlower(x) < std::towlower(y);
  });
}

} // namespace

s_basic_page::s_basic_page(s_config_data& config, std::wstring program_folder, s_password_store& passwords,
                           i_dialog_runner& runner)
    : m_config(config), m_program_folder(std::move(program_folder)), m_passwords(passwords),
      m_runner(runner) {}

void s_basic_page::fill() {
  // Builds one kind's list: every title in folder order, plus a map from title to path in which a
  // later module with the same title replaces an earlier one.
  const auto list = [this](const s_module_kind& kind) {
    s_module_list out;
    for (s_module_title& module : read_module_titles(m_program_folder, kind)) {
      out.paths[module.title] = module.path;
      out.titles.push_back(std::move(module.title));
    }
    // Stable, so titles that differ only in case keep the folder's order.
    std::stable_sort(out.titles.begin(), out.titles.end(), title_before);
    return out;
  };
  m_languages = list(language_modules);
  // The list is kept in m_languages because selected_path reads it again when the page is staged.
  const bool language_gone = !fill_modules(id_language, m_languages, m_config.language_module);
  m_themes = list(theme_modules);
  const bool theme_gone = !fill_modules(id_theme, m_themes, m_config.theme_module);

  view().set_checked(id_fullscreen, m_config.fullscreen);
  view().set_checked(id_fixed_window, m_config.fixedscreen);
  view().set_text(id_user_path, m_config.userdata_path);
  // The sound choice is not stored anywhere: it always opens on the card.
  view().set_checked(id_speaker, false);
  view().set_checked(id_sound_card, true);
  // A configured module that is gone is replaced by the one offered.
  if (language_gone || theme_gone)
    changed();
}

bool s_basic_page::fill_modules(int id, const s_module_list& list, const std::wstring& configured) {
  view().set_items(id, list.titles);
  // Searched from the end, so of equal titles, which share one path, the later entry is selected.
  for (int i = int(list.titles.size()) - 1; i >= 0; --i) {
    if (list.paths.at(list.titles[size_t(i)]) == configured) {
      view().select(id, i);
      return true;
    }
  }
  // The configured module is gone: offer the first one.
  view().select(id, 0);
  return false;
}

void s_basic_page::on_command(int id) {
  switch (id) {
  case id_language:
  case id_theme:
  case id_fullscreen:
  case id_fixed_window:
  case id_speaker:
  case id_sound_card:
  case id_user_path: changed(); break;
  case id_browse: browse(); break;
  case id_change_password: change_password(); break;
  default: break;
  }
}

void s_basic_page::browse() {
  // The browser opens at the typed folder, or at the program folder when the field is empty; the
  // page is marked changed only when a folder was chosen.
  std::wstring start = view().text(id_user_path);
  if (start.empty())
    start = m_program_folder;
  if (const auto folder = view().browse_folder(L"Select user path folder:", start)) {
    view().set_text(id_user_path, *folder);
    changed();
  }
}

void s_basic_page::change_password() {
  s_change_password_dialog dialog(m_passwords.password);
  // A cancelled dialog leaves the store untouched.
  if (!m_runner.run(s_change_password_dialog::template_id, dialog))
    return;
  std::wstring error;
  // When saving fails, the message names the store's file and the error text.
  if (!password_store_change(m_passwords, dialog.new_password(), system_random, &error))
    view().message(s_platform::format_wide(2048,
                                           L"The new service password cannot be saved to '%s' (%s).\nThe old "
                                           L"password stays in force.",
                                           m_passwords.file_path.c_str(), error.c_str()),
                   caption_error, e_icon::error);
}

std::wstring s_basic_page::selected_path(int id, const s_module_list& list) {
  const int index = view().selection(id);
  // No selection (-1) or an index past the list gives an empty path, and stage stores that empty
  // path as the module.
  if (index < 0 || size_t(index) >= list.titles.size())
    return {};
  const auto it = list.paths.find(list.titles[size_t(index)]);
  return it == list.paths.end() ? std::wstring() : it->second;
}

bool s_basic_page::apply() {
  return stage();
}

bool s_basic_page::stage() {
  // A page that was never opened has no controls to read, so the configuration keeps its values
  // and staging succeeds.
  if (!is_open())
    return true;
  m_config.userdata_path = view().text(id_user_path);
  m_config.fullscreen = view().checked(id_fullscreen);
  m_config.fixedscreen = view().checked(id_fixed_window);
  m_config.theme_module = selected_path(id_theme, m_themes);
  m_config.language_module = selected_path(id_language, m_languages);
  return true;
}

} // namespace s_core::s_rigtune
