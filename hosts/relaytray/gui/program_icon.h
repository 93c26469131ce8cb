#pragma once
#include <wx/bitmap.h>
#include <wx/iconbndl.h>

namespace s_core::s_relaytray {

// The program icon (resource 128), drawn rather than loaded so that the
// program carries no picture file: a blue tile with the waves of a station
// that passes data on.
wxBitmap program_bitmap(int size);
// The icon at 16, 32 and 48 pixels, for the window and the tray.
wxIconBundle program_icons();

} // namespace s_core::s_relaytray
