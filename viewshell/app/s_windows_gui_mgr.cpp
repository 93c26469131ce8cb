/*
 * Loads the dialogs library from the program folder and, step by step, resolves its factory entry
 * points and makes the four panels. It stops at the first missing function or null panel. Whatever
 * was obtained before that failure stays in the members for destroy, which the destructor also
 * runs.
 */
#include "viewshell/app/s_windows_gui_mgr.h"

#include <cerrno>

#include "platform/paths.h"
#include "shared/s_logger.h"

namespace s_core {

using namespace s_gui;
using s_logger::log_f;
using s_logger::log_s;

namespace {

void debug(const wchar_t* line) {
  log_s(line, L"", 0, s_logger::DEBUG);
}

} // namespace

s_windows_gui_mgr::~s_windows_gui_mgr() {
  destroy();
}

// A missing symbol is logged at ERROR with the caller's line and returned as null, which each step
// of load turns into false.
template <class F> F s_windows_gui_mgr::resolve(const char* name, const wchar_t* missing_line) {
  F f = m_library.function<F>(name);
  if (!f)
    log_s(missing_line, L"", 0, s_logger::ERROR);
  return f;
}

bool s_windows_gui_mgr::load(const std::wstring& program_folder, native_window parent, bool embedded) {
  m_parent = parent;
  debug(L"Begin loading 'dlgpack'");
  // The file is taken from the program folder only, never from a search path.
  std::wstring file;
  if (!s_platform::resolve_under(program_folder, dlgpack_file, L"", file) || !m_library.open(file)) {
    // ENOENT is logged whenever the library gives no error code of its own.
    log_f(L"Not loaded '%s', Err:'%d'", L"", 0, s_logger::TRACE, dlgpack_file,
          m_library.error_code() ? m_library.error_code() : ENOENT);
    if (!m_library.error().empty())
      log_f(L"Loader error: '%s'", L"", 0, s_logger::ERROR, m_library.error().c_str());
    return false;
  }
  debug(L"'dlgpack' .. OK");

  auto settings = resolve<create_settings_panel_fn>(
      "create_settings_panel", L"Cannot find library func: 'p_proc_create_settings_dlg'");
  if (!settings)
    return false;
  debug(L"Begin init Setting dlg");
  // The panel is stored before the test, so a null result leaves the member null and load stops;
  // the panels made earlier remain set.
  if (!(m_settings = settings(parent, embedded)))
    return false;
  debug(L"Settings dlg .. OK");

  auto listfiles = resolve<create_dlg_choose_play_file_fn>(
      "create_dlg_choose_play_file", L"Cannot find library func: '__p_proc_choose_file_dlg'");
  if (!listfiles)
    return false;
  debug(L"Begin init ListFiles dlg");
  if (!(m_listfiles = listfiles(parent, embedded)))
    return false;
  debug(L"ListFiles dlg .. OK");

  auto screenshots = resolve<create_dlg_choose_file_fn>(
      "create_dlg_choose_screenshot_file", L"Cannot find library func: '__p_proc_choose_screenshot_dlg'");
  if (!screenshots)
    return false;
  debug(L"Begin init ScreenShot dlg");
  if (!(m_screenshots = screenshots(parent, embedded)))
    return false;
  debug(L"ScreenShotFiles dlg .. OK");

  auto profiles = resolve<create_dlg_choose_file_fn>(
      "create_dlg_choose_profiles_file", L"Cannot find library func: '__p_proc_choose_profile_dlg'");
  if (!profiles)
    return false;
  debug(L"Begin init Profile dlg");
  if (!(m_profiles = profiles(parent, embedded)))
    return false;
  debug(L"Profile dlg .. OK");

  m_texts = resolve<update_texts_windows_fn>("update_texts_windows",
                                             L"Cannot find library func: 'update_texts_settings'");
  if (!m_texts)
    return false;
  m_destroy = resolve<destroy_windows_fn>("destroy_windows", L"Cannot find library func: 'destroy_settings'");
  if (!m_destroy)
    return false;
  m_exit = resolve<create_dlg_exit_file_fn>("create_dlg_exit_file",
                                            L"Cannot find library func: 'create_dlg_exit_file'");
  // The last step's result is load's result: true only once every entry point and panel above was
  // obtained.
  return m_exit != nullptr;
}

void s_windows_gui_mgr::update_texts(s_resources::i_language* language) const {
  // This does nothing before load resolved the texts function and after destroy cleared it.
  if (m_texts)
    m_texts(language);
}

void s_windows_gui_mgr::destroy() {
  // The library's own destroy must run before close unloads the code it lives in. Clearing
  // m_destroy makes a second call skip it.
  if (m_destroy)
    m_destroy();
  m_destroy = nullptr;
  m_texts = nullptr;
  m_exit = nullptr;
  m_settings = nullptr;
  m_listfiles = nullptr;
  m_screenshots = nullptr;
  m_profiles = nullptr;
  m_library.close();
}

} // namespace s_core
