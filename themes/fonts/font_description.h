#pragma once
#include "shared/export.h"
#include "shared/i_font.h"

namespace s_core::s_resources {

// Reads a theme's font description into `font`: the root element "font"
// gives the metrics ("ascent", "descent", "leading") and, in "cnt", a
// character count that must not be 0; each child element gives one glyph
// ("code", atlas rectangle "r" as left,top,right,bottom, advance "w", space
// before "_o" and after "o_"), taking what it lacks from the child before.
// The newline (10) and the space (32, half the widest advance) follow.
// A text that is no such description leaves the font unchanged and gives
// false; one that has content is also logged.
KVR_EXPORT bool read_font_description(s_graph::i_font* font, const char* data, int length);

} // namespace s_core::s_resources
