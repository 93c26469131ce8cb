/*
 * Holds the library's one set of panel logics and builds their windows on request. create loads
 * the shared resources and modal runner when first needed, wraps a panel's logic in an
 * s_docked_window under the host and links the choosers' lists to their logic. update_texts refits
 * the live windows after new texts, and destroy_windows takes the windows down before the runner
 * and resources they were made with.
 */
#include "dlgpack/ui/library.h"

#include "dlgpack/framework/texts.h"
#include "dlgpack/ui/edit_box_ctrl.h"
#include "dlgpack/ui/list_files_ctrl.h"
#include "dlgpack/ui/system_button.h"
#include "dlgpack/ui/system_look.h"
#include "rigtune/core/factory_password_setting.h"

namespace s_core::s_dlgpack {

extern const s_dialogs::s_xrc_table dlgpack_xrc;

s_library& library() {
  // A function-local static, made on the first call and kept until the program ends.
  static s_library made;
  return made;
}

s_library::s_library() {
  // Text keys as defaults until update_texts replaces them with the language's texts.
  exit.set_texts({L"loc_exit", L"loc_btn_exit", L"loc_btn_cancel"});
  const auto look = [](s_resources::i_theme_mgr* manager) { system_look().take(manager); };
  settings.set_look(look);
  play_files.set_look(look);
  screenshots.set_look(look);
  profiles.set_look(look);
}

s_dialogs::s_xrc_resources& s_library::resources() {
  // Made on first use, and made again after destroy_windows has reset it.
  if (!m_resources) {
    m_resources = std::make_unique<s_dialogs::s_xrc_resources>();
    // Every push button of the resources is the library's own; its edits
    // and file lists are classes of its own.
    m_resources->add_first_handler(new s_system_button_xrc_handler);
    m_resources->add_first_handler(new s_edit_box_xrc_handler);
    m_resources->add_first_handler(new s_list_files_xrc_handler);
    m_resources->load(dlgpack_xrc);
  }
  return *m_resources;
}

s_dialogs::s_wx_dialog_runner& s_library::runner() {
  if (!m_runner) {
    m_runner = std::make_unique<s_dialogs::s_wx_dialog_runner>(resources(), m_host.get());
    m_runner->set_dressing([](wxWindow& dialog) { system_look().dress(&dialog); });
  }
  // Set on each call, because create may since have changed the host the runner was made with.
  m_runner->set_parent(m_host.get());
  return *m_runner;
}

s_dialogs::i_dialog_logic& s_library::logic(e_panel panel) {
  switch (panel) {
  case panel_settings: return settings;
  case panel_play_files: return play_files;
  case panel_screenshots: return screenshots;
  case panel_profiles:
  // Any value outside the enum falls to the profile chooser.
  default: return profiles;
  }
}

void s_library::on_close_box(e_panel panel) {
  switch (panel) {
  case panel_settings: settings.on_close_command(); break;
  case panel_play_files: play_files.on_close_command(); break;
  case panel_screenshots: screenshots.on_close_command(); break;
  case panel_profiles:
  default: profiles.on_close_command(); break;
  }
}

bool s_library::create(e_panel panel, wxWindow* parent, bool embedded) {
  if (!parent)
    return false;
  m_host = parent;
  // An earlier window of the same panel is destroyed before the new one is made.
  if (m_windows[panel])
    m_windows[panel]->Destroy();
  // Indexed by e_panel, so the order has to follow the enum.
  static constexpr int templates[panel_count] = {CSettings::template_id, CListFiles::template_id,
                                                 CListScreenShotFiles::template_id,
                                                 CListProfilesFiles::template_id};
  // Set before the window is made, because the window's constructor opens the logic.
  if (panel == panel_settings)
    settings.set_context({embedded, &runner(), s_rigtune::factory_password_setting()});
  auto* window = new s_docked_window(
      parent, resources(), templates[panel], logic(panel), [this, panel] { on_close_box(panel); },
      panel == panel_settings ? &settings : nullptr);
  // Without such a template the window has no body and is of no use, so it is destroyed and
  // nothing is stored.
  if (!window->made()) {
    window->Destroy();
    return false;
  }
  // The choosers' lists report double clicks to their chooser.
  const std::pair<e_panel, std::pair<int, i_list_ldblclk*>> lists[] = {
      {panel_play_files, {CListFiles::id_list, &play_files}},
      {panel_screenshots, {CListScreenShotFiles::id_list, &screenshots}},
      {panel_profiles, {CListProfilesFiles::id_list, &profiles}},
  };
  // Only this panel's entry applies; a list that is missing or of another class gets no listener.
  for (const auto& [owner, list] : lists)
    if (owner == panel)
      if (auto* files = dynamic_cast<CListFilesCtrl*>(window->FindWindow(list.first)))
        files->set_listener(list.second);
  system_look().dress(window);
  m_windows[panel] = window;
  return true;
}

void s_library::update_texts(s_resources::i_language* language) {
  settings.update_texts(language);
  play_files.update_texts(language);
  screenshots.update_texts(language);
  profiles.update_texts(language);
  exit.set_texts({text_of(language, "loc_exit"), text_of(language, "loc_btn_exit"),
                  text_of(language, "loc_btn_cancel")});
  for (auto& window : m_windows)
    if (window)
      window->fit_contents();
}

void s_library::destroy_windows() {
  // Windows go first, before the runner and resources they were built with are released.
  for (int panel = panel_count - 1; panel >= 0; --panel)
    if (m_windows[panel])
      m_windows[panel]->Destroy();
  screenshots.release_theme();
  system_look().release();
  m_runner.reset();
  m_resources.reset();
}

int s_library::run_exit() {
  return exit.run(runner());
}

} // namespace s_core::s_dlgpack
