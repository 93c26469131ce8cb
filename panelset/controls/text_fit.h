#pragma once
#include <string>

#include "shared/export.h"
#include "shared/i_text.h"

namespace s_core::s_gui {

// Below this a text stops shrinking: smaller glyphs of the bitmap fonts no
// longer read.
constexpr float min_fit_scale = 0.6f;

// The width a laid-out text takes: its quads' extent or its pen's travel
// along its widest line, whichever is greater.
float laid_width(s_graph::i_text& layout);

// Lays `text` out from (x, y) on its own lines (only its line breaks end a
// line; nothing wraps) so that it keeps within `space` pixels: at scale 1
// when it fits, else smaller, down to `min_scale`, and a line still too wide
// there is cut and ends in "...". A line that cannot even hold the dots
// keeps them: a text never vanishes. Returns the scale used; the layout's
// text() is what is shown.
KVR_EXPORT float fit_text(s_graph::i_text& layout, const std::wstring& text, float x, float y, float space,
                          float min_scale = min_fit_scale);

} // namespace s_core::s_gui
