#pragma once
#include "shared/i_font.h"

namespace s_core::s_test {

// A font of 5 x 7 pixel capitals, digits and a few signs (". : + - / %" and
// the space), drawn `scale` atlas texels to a font pixel in cells of 7 x 9
// font pixels, with an outline atlas one texel wider all round. Both atlases
// are GL bitmaps, so a GL context must be current; letters stay sharp with
// nearest filtering. Other codes fall back to the full stop. Reference count
// 1; null when the atlases cannot be made.
s_graph::i_font* create_pixel_font(int scale);

} // namespace s_core::s_test
