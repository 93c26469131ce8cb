/*
 * Builds panel texts from language formats: numbers and coordinates go through bounded wide
 * formatting, and each language format is checked against the arguments before it is filled.
 */
#include "panelset/echogram/freq_panel_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "platform/wformat.h"

namespace s_core::s_gui {

namespace {

constexpr size_t piece_limit = 63;

std::wstring number(double value) {
  return s_platform::format_wide(piece_limit, L"%.2f", value);
}

} // namespace

std::wstring fill_text(size_t limit, const std::wstring& format, const wchar_t* conversions, ...) {
  // A format whose conversions differ, say L"%d" where L"s" is passed, is returned cut to the
  // limit without reading any argument.
  if (s_platform::format_conversions(format.c_str()) != conversions)
    return format.substr(0, limit);
  va_list args;
  va_start(args, conversions);
  std::wstring text = s_platform::vformat_wide(limit, format.c_str(), args);
  va_end(args);
  return text;
}

s_angle split_angle(double value) {
  // Values come from outside (peers, records): nothing past any real
  // coordinate reaches the integer conversions.
  const double a = std::isfinite(value) ? std::min(std::fabs(value), 1e6) : 0.0;
  s_angle angle;
  angle.degrees = int(a);
  // Example: 55.752 gives 55 degrees and m about 45.12, so 45 minutes and 120 thousandths.
  const double m = (a - angle.degrees) * 60;
  angle.minutes = int(m);
  angle.thousandths = int(std::lround((m - angle.minutes) * 1000));
  // Rounding can reach 1000 thousandths, and that carry can in turn make 60 minutes, so the two
  // are folded up in this order.
  if (angle.thousandths >= 1000) {
    angle.thousandths -= 1000;
    ++angle.minutes;
  }
  if (angle.minutes >= 60) {
    angle.minutes -= 60;
    ++angle.degrees;
  }
  return angle;
}

std::wstring angle_text(const s_angle& angle, wchar_t hemisphere) {
  return s_platform::format_wide(piece_limit, L"%d\u00b0%.2d.%.3d%c", angle.degrees, angle.minutes,
                                 angle.thousandths, hemisphere);
}

std::wstring position_text(double latitude, double longitude, const wchar_t* separator) {
  // The sign picks the hemisphere, while split_angle works on the absolute value; a null separator
  // joins the two with nothing.
  return angle_text(split_angle(latitude), latitude < 0 ? L'S' : L'N') + (separator ? separator : L"") +
         angle_text(split_angle(longitude), longitude < 0 ? L'W' : L'E');
}

std::wstring cursor_tooltip(const s_tooltip_formats& formats, double cursor_depth,
                            const s_data::s_echo_point* point) {
  std::wstring text = fill_text(piece_limit, formats.cursor, L"s", number(cursor_depth).c_str());
  if (!point)
    return text;
  if (point->bottom_depth != 0)
    text += fill_text(piece_limit, formats.depth, L"s", number(point->bottom_depth).c_str());
  // A position is shown only when both coordinates are nonzero, so a point lying exactly on the
  // equator or the zero meridian shows none.
  if (point->latitude != 0 && point->longitude != 0)
    text += fill_text(piece_limit, formats.position, L"s",
                      position_text(point->latitude, point->longitude).c_str());
  return text;
}

} // namespace s_core::s_gui
