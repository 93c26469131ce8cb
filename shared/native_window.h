#pragma once

namespace s_core {

// A window of the toolkit the hosts, the drawing surface's window and the
// settings dialogs share, passed between deliverables as an opaque handle
// (the window handle of the system the design comes from). Here it is a
// wxWindow*, converted only by platform/wxdialogs/native_window.h; null is
// no window. The window belongs to whoever made it.
struct s_native_window;
using h_native_window = s_native_window*;

} // namespace s_core
