#pragma once
#include <chrono>

#include "shared/i_main.h"
#include "shared/native_window.h"

namespace s_core::s_graph {
class i_gl_target;
}

namespace s_core::s_app {

// What the application needs of the toolkit and of the core beyond its
// interfaces: the library wires the toolkit's window and the main
// controller's factory; tests wire fakes.
class i_host_port {
public:
  virtual ~i_host_port() = default;
  // The main controller, reference count 1; null when it cannot be made.
  virtual i_main* create_main() = 0;
  // The GL target the drawing surface binds to for the host window (null
  // when the window draws with no GL).
  virtual s_graph::i_gl_target* gl_target(native_window window) = 0;
  // Gives the keyboard focus back to the host window.
  virtual void set_focus(native_window window) = 0;
  // A modal error box owned by the window.
  virtual void error_box(native_window owner, const wchar_t* text, const wchar_t* caption) = 0;
  // A modal box with a warning: the display goes on after it.
  virtual void warning_box(native_window owner, const wchar_t* text, const wchar_t* caption) = 0;
  // Any thread: the host's drawing tick runs soon, not only at its next quiet
  // tick (work was handed to the UI thread, or a redraw is due).
  virtual void request_tick() {}
  // Any thread: the host's drawing tick runs `delay` from now (drawing that
  // waits for its time).
  virtual void request_tick_in(std::chrono::milliseconds) {}
  // The drawing tick's clock.
  virtual std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
};

} // namespace s_core::s_app
