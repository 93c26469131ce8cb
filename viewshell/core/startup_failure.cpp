/*
 * Builds the message the operator sees when the display fails to start. A switch picks a sentence
 * naming the failed part, quoting the configuration or dialogs path where relevant. A fixed
 * lead-in goes before it, and a pointer to the log can follow.
 */
#include "viewshell/core/startup_failure.h"

namespace s_core::s_app {

std::wstring startup_failure_text(e_startup_failure failure, const std::wstring& config_file,
                                  const std::wstring& dialogs_file, const std::wstring& log_file) {
  std::wstring what;
  // The switch has no default case, so a value outside the listed enumerators leaves `what` empty
  // and the text ends after the lead-in.
  switch (failure) {
  case e_startup_failure::core: what = L"its core could not be made."; break;
  case e_startup_failure::configuration:
    what = L"the configuration file '" + config_file + L"' is missing or cannot be read.";
    break;
  case e_startup_failure::language:
    what = L"the language module named in '" + config_file + L"' cannot be loaded.";
    break;
  case e_startup_failure::theme:
    what = L"the theme module named in '" + config_file + L"' cannot be loaded.";
    break;
  case e_startup_failure::modules:
    what = L"a device or link module named in '" + config_file + L"' stopped the start.";
    break;
  case e_startup_failure::dialogs:
    what = L"the settings dialogs '" + dialogs_file + L"' cannot be loaded.";
    break;
  case e_startup_failure::screen: what = L"the main screen could not be built."; break;
  }
  std::wstring text = L"The display cannot start: " + what;
  // With no log open, the text stops after the cause, e.g. "The display cannot start: the main
  // screen could not be built."
  if (!log_file.empty())
    text += L"\nThe log file '" + log_file + L"' tells more.";
  return text;
}

} // namespace s_core::s_app
