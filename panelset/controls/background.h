#pragma once
#include "shared/i_bitmap.h"
#include "shared/i_double_buffer.h"

namespace s_core::s_gui {

// A panel's background: the whole picture drawn over (0, 0, width, height)
// unchanged (opaque white), repeated as tiles or stretched once. Nothing
// without a picture.
void draw_background(s_graph::i_double_buffer* surface, s_graph::i_bitmap* picture, int width, int height,
                     bool tiled);

} // namespace s_core::s_gui
