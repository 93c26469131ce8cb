#pragma once
#include <wx/app.h>

#include <memory>

#include "platform/wxdialogs/xrc_resources.h"
#include "rigtune/ui/wx_shell_ui.h"

namespace s_core::s_rigtune {

// The utility's application: its whole run is the shell's, with modal
// dialogs only; the exit code is the shell's. A stop signal ends its dialogs
// as cancelled.
class s_rigtune_app : public wxApp {
public:
  bool OnInit() override;
  int OnRun() override;

protected:
  std::unique_ptr<s_dialogs::s_stop_on_signals> m_stops;
  s_wx_shell_ui m_ui;
};

// The utility's dialog resources, made at the first call (after the toolkit
// has started) and kept for the rest of the run.
const s_xrc_resources& rigtune_resources();

} // namespace s_core::s_rigtune
