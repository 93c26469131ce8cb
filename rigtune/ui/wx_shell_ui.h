#pragma once
#include <optional>

#include "platform/wxdialogs/stop_on_signals.h"
#include "platform/wxdialogs/wx_dialog_runner.h"
#include "rigtune/pages/utility_shell.h"

namespace s_core::s_rigtune {

// The shell's widgets: message boxes, the dialogs of the resources and the
// property sheet's window; the factory service password is the setting of
// rigtune/core/factory_password_setting.h.
class s_wx_shell_ui final : public i_shell_ui, private i_user_messages {
public:
  void show_start_error(const std::wstring& text) override;
  i_user_messages& user_messages() override { return *this; }
  i_dialog_runner& runner() override;
  std::wstring factory_password() override;
  void run_sheet(s_property_sheet& sheet) override;
  int stop_signal() const override { return m_stops ? m_stops->signal() : 0; }

  // Where the stop signals are taken (the program's application).
  void set_stops(const s_dialogs::s_stop_on_signals* stops) { m_stops = stops; }

private:
  void show_error(const std::wstring& text) override;
  void show_warning(const std::wstring& text) override;
  bool ask(const std::wstring& text, const std::wstring& caption) override;

  // Made at the first use: the resources exist once the toolkit runs.
  std::optional<s_wx_dialog_runner> m_runner;
  const s_dialogs::s_stop_on_signals* m_stops = nullptr;
};

} // namespace s_core::s_rigtune
