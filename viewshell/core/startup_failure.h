#pragma once
#include <string>

// What the operator is told on screen when the display cannot start: the
// part that failed, where it was looked for, and where the log is.
namespace s_core::s_app {

enum class e_startup_failure {
  core,          // the main controller could not be made
  configuration, // the configuration file is missing or not one
  language,      // the configured language module does not load
  theme,         // the configured theme module does not load
  modules,       // a configured device or link stopped the start
  dialogs,       // the settings dialogs' library does not load
  screen,        // a panel of the main screen could not be made
};

// The message box's text. `config_file` and `dialogs_file` are full paths;
// `log_file` may be empty (no log open), and then the log is not named.
std::wstring startup_failure_text(e_startup_failure failure, const std::wstring& config_file,
                                  const std::wstring& dialogs_file, const std::wstring& log_file);

} // namespace s_core::s_app
