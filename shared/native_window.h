#pragma once

class wxWindow;

namespace s_core {

// A window of the host: the one the application draws into, parents its
// settings panels on and gives the keyboard focus back to. It is a toolkit
// window (wxWindow) behind an opaque handle, so interfaces that only pass it
// on need no toolkit headers; only code that works with widgets converts.
struct s_native_window_handle;
using native_window = s_native_window_handle*;

inline native_window to_native_window(wxWindow* window) {
  return reinterpret_cast<native_window>(window);
}

inline wxWindow* to_wx_window(native_window window) {
  return reinterpret_cast<wxWindow*>(window);
}

} // namespace s_core
