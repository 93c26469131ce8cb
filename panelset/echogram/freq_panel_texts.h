#pragma once
#include <string>

#include "shared/export.h"
#include "shared/s_echo_point.h"

namespace s_core::s_gui {

// Texts of the frequency panels made from language texts. A language text
// is used as a format only when it takes exactly the arguments its caller
// passes (`conversions`, as s_platform::format_conversions spells them:
// L"s" for one wide text, L"d" for one integer); any other text is shown as
// it is, so a pack with a wrong placeholder shows its text without reading
// an argument that is not there. Results are cut at `limit` characters.
KVR_EXPORT std::wstring fill_text(size_t limit, const std::wstring& format, const wchar_t* conversions, ...);

// One coordinate as degrees, minutes and thousandths of a minute of its
// absolute value: the thousandths rounded, a carry going into the minutes
// and then the degrees (12.99999999 gives 13, 0, 0).
struct s_angle {
  int degrees = 0;
  int minutes = 0;
  int thousandths = 0;
};
s_angle split_angle(double value);
// "33°30.000S".
std::wstring angle_text(const s_angle& angle, wchar_t hemisphere);

// "55°45.123N 37°37.456W": both coordinates, N or S and E or W by sign (0
// counts as north and east), joined by `separator`.
KVR_EXPORT std::wstring position_text(double latitude, double longitude, const wchar_t* separator = L" ");

// The language's formats of the pointer's tooltip over an echogram.
struct s_tooltip_formats {
  std::wstring cursor;   // the depth under the pointer, one text argument
  std::wstring depth;    // the bottom depth of the line under it
  std::wstring position; // where the ship was then
};

// The tooltip over an echogram: the depth under the pointer, then, when the
// line under it is known (`point` not null), its bottom depth unless 0 and
// the position unless either coordinate is 0. Each piece is cut at 63
// characters.
KVR_EXPORT std::wstring cursor_tooltip(const s_tooltip_formats& formats, double cursor_depth,
                                       const s_data::s_echo_point* point);

} // namespace s_core::s_gui
