/*
 * Starts the utility. OnInit names the application, sets up the stop-on-signals handler that the
 * shell UI is given, and loads the dialog resources; OnRun then hands the whole run to run_utility
 * over the program folder, and its result is the exit code.
 */
#include "rigtune/ui/rigtune_app.h"

#include "platform/dynlib.h"
#include "rigtune/pages/module_files.h"

namespace s_core::s_rigtune {

extern const s_xrc_table rigtune_xrc;

const s_xrc_resources& rigtune_resources() {
  // Made on the first call and never freed, so every later call returns the same resources for the
  // rest of the run.
  static s_xrc_resources* const resources = [] {
    auto* made = new s_xrc_resources;
    made->load(rigtune_xrc);
    return made;
  }();
  return *resources;
}

bool s_rigtune_app::OnInit() {
  SetAppName("rigtune");
  s_platform::keep_modules_for_leak_report();
  // The dialogs end by themselves (as cancelled), and with them the run.
  m_stops = std::make_unique<s_dialogs::s_stop_on_signals>([] {});
  m_ui.set_stops(m_stops.get());
  rigtune_resources();
  return true;
}

int s_rigtune_app::OnRun() {
  return run_utility(get_program_folder(), m_ui);
}

} // namespace s_core::s_rigtune
