// The library's seven entry points.
#include "dlgpack/ui/library.h"
#include "dlgpack/ui/system_look.h"
#include "shared/dlgpack_module.h"
#include "shared/native_window.h"

using s_core::to_wx_window;
using s_core::s_dlgpack::library;
using s_core::s_dlgpack::s_library;

namespace {

template <class T> T* made(s_library::e_panel panel, T& object, s_core::native_window parent, bool embedded) {
  return library().create(panel, to_wx_window(parent), embedded) ? &object : nullptr;
}

} // namespace

KVR_DLGPACK_EXPORT s_core::s_gui::i_gui_os_window_panel* create_settings_panel(s_core::native_window parent,
                                                                               bool embedded) {
  return made(s_library::panel_settings, library().settings, parent, embedded);
}

KVR_DLGPACK_EXPORT s_core::s_gui::i_gui_os_listfile_panel*
create_dlg_choose_play_file(s_core::native_window parent, bool embedded) {
  return made(s_library::panel_play_files, library().play_files, parent, embedded);
}

KVR_DLGPACK_EXPORT s_core::s_gui::i_gui_os_listfile_echo_panel*
create_dlg_choose_screenshot_file(s_core::native_window parent, bool embedded) {
  return made(s_library::panel_screenshots, library().screenshots, parent, embedded);
}

KVR_DLGPACK_EXPORT s_core::s_gui::i_gui_os_listfile_echo_panel*
create_dlg_choose_profiles_file(s_core::native_window parent, bool embedded) {
  return made(s_library::panel_profiles, library().profiles, parent, embedded);
}

KVR_DLGPACK_EXPORT void update_texts_windows(s_core::s_resources::i_language* language) {
  library().update_texts(language);
}

KVR_DLGPACK_EXPORT void destroy_windows() {
  library().destroy_windows();
}

KVR_DLGPACK_EXPORT int create_dlg_exit_file() {
  return library().run_exit();
}
