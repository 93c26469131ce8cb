#pragma once
#include <string_view>

#include "shared/i_font.h"

namespace s_core::s_test {

// A font of equal cells for text and panel tests, made the way the theme's
// font reader makes one: each character of `chars` is a cell `advance` wide
// and `height` high, side by side along the top of the atlas, and moves the
// pen by `advance`; ascent and descent are half the height (so a line's
// quads begin at the top of its line box) and leading 0. Then come the
// newline (moving nothing) and the space (half an advance), both with an
// empty atlas cell, unless `chars` holds them. Reference count 1; the
// atlases get a reference each.
s_graph::i_font* create_fixed_font(std::wstring_view chars, float advance, float height,
                                   s_graph::i_bitmap* text_atlas, s_graph::i_bitmap* outline_atlas = nullptr);

} // namespace s_core::s_test
