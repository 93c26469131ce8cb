#pragma once
#include "shared/native_window.h"

class wxWindow;

namespace s_core::s_dialogs {

// The two sides of the opaque window handle.
inline h_native_window native_window(wxWindow* window) {
  return reinterpret_cast<h_native_window>(window);
}

inline wxWindow* wx_window(h_native_window window) {
  return reinterpret_cast<wxWindow*>(window);
}

} // namespace s_core::s_dialogs
