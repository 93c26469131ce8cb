#pragma once
#include <string>

#include "platform/dynlib.h"
#include "shared/dlgpack_module.h"
#include "shared/native_window.h"
#include "shared/os_window_panels.h"

namespace s_core {

// The settings dialogs' library (dlgpack.so in the program folder) and its
// four panels: the settings window and the record-file, screenshot and
// profile choosers, which the application docks as a column 361 pixels wide
// at the right edge of its window. The library is needed whole: load takes
// all seven entry points and makes the four panels; the destructor destroys
// the library's windows and unloads it. The panels are the library's, never
// released by the application. UI thread only.
class s_windows_gui_mgr {
public:
  // Width of the docked column.
  static constexpr int docked_width = 361;

  s_windows_gui_mgr() = default;
  ~s_windows_gui_mgr();
  s_windows_gui_mgr(const s_windows_gui_mgr&) = delete;
  s_windows_gui_mgr& operator=(const s_windows_gui_mgr&) = delete;

  // Loads the library from the program folder and makes the panels as
  // children of `parent`. False at the first step that fails, logged; what
  // was obtained stays for the destruction.
  bool load(const std::wstring& program_folder, native_window parent, bool embedded);

  s_gui::i_gui_os_window_panel* settings() const { return m_settings; }
  s_gui::i_gui_os_listfile_panel* listfiles() const { return m_listfiles; }
  s_gui::i_gui_os_listfile_echo_panel* screenshots() const { return m_screenshots; }
  s_gui::i_gui_os_listfile_echo_panel* profiles() const { return m_profiles; }

  // Whether the exit confirmation was resolved, and its answer (1 confirmed).
  bool has_exit_confirmation() const { return m_exit != nullptr; }
  int exit_confirmation() const { return m_exit ? m_exit() : -1; }
  // The library's texts from the language; nothing before it was resolved.
  void update_texts(s_resources::i_language* language) const;

  // Every panel present, in docking order: settings window, record-file
  // chooser, screenshot chooser, profile chooser.
  template <class F> void for_each_panel(F f) const {
    for (s_gui::i_gui_os_window_panel* p : {static_cast<s_gui::i_gui_os_window_panel*>(m_settings),
                                            static_cast<s_gui::i_gui_os_window_panel*>(m_listfiles),
                                            static_cast<s_gui::i_gui_os_window_panel*>(m_screenshots),
                                            static_cast<s_gui::i_gui_os_window_panel*>(m_profiles)})
      if (p)
        f(p);
  }

  // The library's windows go and the library is unloaded (the destructor).
  void destroy();

private:
  template <class F> F resolve(const char* name, const wchar_t* missing_line);

  native_window m_parent = nullptr;
  s_platform::s_dynlib m_library;
  s_gui::update_texts_windows_fn m_texts = nullptr;
  s_gui::destroy_windows_fn m_destroy = nullptr;
  s_gui::create_dlg_exit_file_fn m_exit = nullptr;
  s_gui::i_gui_os_window_panel* m_settings = nullptr;
  s_gui::i_gui_os_listfile_panel* m_listfiles = nullptr;
  s_gui::i_gui_os_listfile_echo_panel* m_screenshots = nullptr;
  s_gui::i_gui_os_listfile_echo_panel* m_profiles = nullptr;
};

} // namespace s_core
