#pragma once
#include <wx/iconbndl.h>

namespace s_core::s_kvr700 {

// The program's icons, large (32 px) and small (16 px), drawn by the
// program: an echo fan over a sea floor.
wxIconBundle program_icons();

} // namespace s_core::s_kvr700
