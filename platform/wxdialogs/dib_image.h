#pragma once
#include <wx/colour.h>
#include <wx/image.h>

#include <cstdint>

namespace s_core::s_platform {
struct s_dib;
}

namespace s_core::s_dialogs {

// A picture of ours as the toolkit takes it (RGB, rows top-down).
wxImage image_of(const s_platform::s_dib& picture);

// A colour of ours (red in the low byte, then green, then blue) as the
// toolkit takes it.
inline wxColour colour_of(uint32_t colorref) {
  return wxColour(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

} // namespace s_core::s_dialogs
