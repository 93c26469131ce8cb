#pragma once
#include "shared/native_window.h"
#include "shared/os_window_panels.h"

namespace s_core::s_resources {
class i_language;
}

// The plain C entry points of the settings dialogs' library (dlgpack), which
// the application loads by name and needs whole. Every one runs on the UI
// thread. The create entry points make their window as a hidden child of
// `parent` and hand out the library's own object (null when the window
// cannot be made); only the settings panel reads `embedded`.
#define KVR_DLGPACK_EXPORT extern "C" __attribute__((visibility("default")))

KVR_DLGPACK_EXPORT s_core::s_gui::i_gui_os_window_panel* create_settings_panel(s_core::native_window parent,
                                                                               bool embedded);
KVR_DLGPACK_EXPORT s_core::s_gui::i_gui_os_listfile_panel*
create_dlg_choose_play_file(s_core::native_window parent, bool embedded);
KVR_DLGPACK_EXPORT s_core::s_gui::i_gui_os_listfile_echo_panel*
create_dlg_choose_screenshot_file(s_core::native_window parent, bool embedded);
KVR_DLGPACK_EXPORT s_core::s_gui::i_gui_os_listfile_echo_panel*
create_dlg_choose_profiles_file(s_core::native_window parent, bool embedded);
// Every caption, list entry and message text from the language.
KVR_DLGPACK_EXPORT void update_texts_windows(s_core::s_resources::i_language* language);
// The windows of the profile, screenshot and record-file choosers and of
// the settings panel go, in that order.
KVR_DLGPACK_EXPORT void destroy_windows();
// The exit confirmation, modal: 1 when the operator confirms, 2 when not,
// -1 when it cannot be shown.
KVR_DLGPACK_EXPORT int create_dlg_exit_file();

namespace s_core::s_gui {

using create_settings_panel_fn = i_gui_os_window_panel* (*)(native_window, bool);
using create_dlg_choose_play_file_fn = i_gui_os_listfile_panel* (*)(native_window, bool);
using create_dlg_choose_file_fn = i_gui_os_listfile_echo_panel* (*)(native_window, bool);
using update_texts_windows_fn = void (*)(s_resources::i_language*);
using destroy_windows_fn = void (*)();
using create_dlg_exit_file_fn = int (*)();

// The library's file in the program folder.
inline constexpr wchar_t dlgpack_file[] = L"dlgpack.so";

} // namespace s_core::s_gui
