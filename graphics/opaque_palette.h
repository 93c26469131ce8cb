#pragma once
#include "shared/export.h"
#include "shared/i_bitmap.h"

namespace s_core::s_graph {

// Whether the palette program draws opaquely through `palette`: it may read
// any texel of the texture, so every one must have full alpha, the texture
// being no larger than the picture uploaded.
KVR_EXPORT bool opaque_palette(i_bitmap* palette);

} // namespace s_core::s_graph
