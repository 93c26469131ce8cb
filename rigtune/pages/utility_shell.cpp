#include "rigtune/pages/utility_shell.h"

#include <memory>

#include "hosts/interlock/instance_check.h"
#include "platform/paths.h"
#include "platform/stop_signals.h"
#include "platform/wformat.h"
#include "rigtune/core/s_main_tuner.h"
#include "rigtune/core/service_password.h"
#include "rigtune/pages/password_dialogs.h"
#include "rigtune/pages/property_sheet.h"
#include "shared/s_logger.h"

namespace s_core::s_rigtune {
namespace {

// The core and the log, from their start to the end of the run.
class s_started_core {
public:
  explicit s_started_core(const i_shell_ui& ui) : m_ui(ui) {}
  ~s_started_core() {
    if (m_core)
      delete_main_tuner();
    if (!m_log_open)
      return;
    if (const int signal = m_ui.stop_signal())
      s_logger::log_f(L"Ended on %s: nothing asked, nothing saved", L"", 0, s_logger::INFO,
                      s_platform::s_stop_signals::name(signal).c_str());
    s_logger::log_done();
  }

  s_main_tuner* start(const std::wstring& program_folder, i_user_messages& messages) {
    m_core = get_main_tuner();
    if (!m_core)
      return nullptr;
    s_logger::log_init(utility_log_file(program_folder).c_str(), s_logger::log_all_levels);
    m_log_open = true;
    m_core->set_user_messages(&messages);
    if (!m_core->init((program_folder + L"/").c_str(), L"configuration.xml", true) || !m_core->init_modules())
      return nullptr;
    return m_core;
  }

private:
  const i_shell_ui& m_ui;
  s_main_tuner* m_core = nullptr;
  bool m_log_open = false;
};

} // namespace

std::wstring utility_log_file(const std::wstring& program_folder) {
  std::wstring parent = program_folder;
  const size_t slash = parent.find_last_of(L"/\\");
  parent.erase(slash == std::wstring::npos ? 0 : slash + 1);
  return s_platform::join_path(parent, L"Logs/configurator.log");
}

int run_utility(const std::wstring& program_folder, i_shell_ui& ui) {
  // Before anything else: neither another utility nor the display program
  // may run on this installation. What the check holds lives until the end.
  const s_interlock::s_start_check check =
      s_interlock::check_start(s_interlock::e_program::configurator, program_folder);
  if (!check.may_start) {
    ui.show_start_error(check.message);
    return 1;
  }
  std::unique_ptr<s_password_store> passwords;
  int exit_code = 1;
  {
    s_started_core started(ui);
    if (s_main_tuner* core = started.start(program_folder, ui.user_messages())) {
      exit_code = 0;
      passwords = std::make_unique<s_password_store>();
      password_store_load(s_platform::join_path(program_folder, L"sp.dat"), ui.factory_password(),
                          *passwords);
      if (!passwords->read_error.empty()) {
        // Its password is unknown here: no prompt could ever be answered.
        exit_code = 1;
        ui.show_start_error(s_platform::format_wide(
            2048,
            L"The service password file '%s' cannot be read (%s).\nThe utility cannot start until it can.",
            passwords->file_path.c_str(), passwords->read_error.c_str()));
      } else if (s_password_dialog prompt(passwords->password);
                 ui.runner().run(s_password_dialog::template_id, prompt)) {
        s_property_sheet sheet(*core, ui.runner(), *passwords, program_folder);
        ui.run_sheet(sheet);
        // Moves nobody declined (a stop signal ended the question, or the
        // sheet itself): the transceivers are there now, so the file
        // follows them if it can; the log says which way it went.
        core->write_unwritten_moves();
      }
    }
  }
  // A password that is not the file's (the factory default at the first
  // run) is written at the end; a file that cannot be read is never
  // written over, and a stop signal writes nothing.
  if (passwords && passwords->read_error.empty() && !passwords->in_step && !ui.stop_signal())
    password_store_save(*passwords);
  return exit_code;
}

} // namespace s_core::s_rigtune
