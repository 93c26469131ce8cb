#pragma once
#include "viewshell/app/i_host_port.h"

namespace s_core::s_app {

// The host port of the real library: the main controller of main/, the GL
// canvas of the host's view, and the toolkit's focus and message box.
class s_wx_host_port final : public i_host_port {
public:
  // The controls' redraw requests wake the host's drawing tick from here on.
  s_wx_host_port();
  i_main* create_main() override;
  s_graph::i_gl_target* gl_target(native_window window) override;
  void set_focus(native_window window) override;
  void error_box(native_window owner, const wchar_t* text, const wchar_t* caption) override;
  void warning_box(native_window owner, const wchar_t* text, const wchar_t* caption) override;
  void request_tick() override;
  void request_tick_in(std::chrono::milliseconds delay) override;
};

} // namespace s_core::s_app
