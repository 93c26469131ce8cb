#pragma once
#include <string>

#include "rigtune/core/tuner_listeners.h"
#include "rigtune/pages/dialogs.h"

namespace s_core::s_rigtune {

class s_property_sheet;

// What the shell needs of the widgets.
class i_shell_ui {
public:
  // A box with the error icon, before anything else has started.
  virtual void show_start_error(const std::wstring& text) = 0;
  // The core's messages to the user.
  virtual i_user_messages& user_messages() = 0;
  virtual i_dialog_runner& runner() = 0;
  // The factory service password setting of the utility.
  virtual std::wstring factory_password() = 0;
  // Shows the property sheet until it ends.
  virtual void run_sheet(s_property_sheet& sheet) = 0;
  // The stop signal (SIGTERM, SIGHUP, SIGINT) that ends the run, 0 while
  // none came. Its dialogs then end as cancelled.
  virtual int stop_signal() const = 0;

protected:
  ~i_shell_ui() = default;
};

// The utility from start to end: the start-up interlock, the log, the
// configurator core, the service password and its prompt, the property
// sheet, and the shutdown in the opposite order. Answers the exit code: 0
// after the sheet or a cancelled prompt, 1 when the utility refused to
// start or its core could not start. Ended by a stop signal it asks nothing
// and saves nothing (the password file neither), and its log's last line
// names the signal.
int run_utility(const std::wstring& program_folder, i_shell_ui& ui);

// "Logs/configurator.log" in the folder above the program folder (which is
// given without its trailing separator).
std::wstring utility_log_file(const std::wstring& program_folder);

} // namespace s_core::s_rigtune
