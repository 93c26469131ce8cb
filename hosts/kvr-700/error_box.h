#pragma once
#include <string>

class wxWindow;

namespace s_core::s_kvr700 {

// The program's error box (caption "Error", error icon, modal).
void show_error_box(const std::wstring& text, wxWindow* owner);

// Where error boxes go instead of the screen (a test driver prints them);
// null puts the screen back.
using error_box_sink = void (*)(const std::wstring& text);
void set_error_box_sink(error_box_sink sink);

} // namespace s_core::s_kvr700
