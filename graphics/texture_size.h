#pragma once

#include "shared/export.h"

namespace s_core::s_graph {

// The largest texture side a bitmap asks GL for; the driver refuses far less.
constexpr int max_texture_extent = 1 << 30;

// The smallest power of two not below `logical` (1 for 0 or less); 0 when
// that would pass max_texture_extent.
KVR_EXPORT int texture_extent(int logical);

// Whether a texture of texture_width x texture_height serves a bitmap of
// width x height as it is: the exact size; with reuse_larger any size at
// least as large; otherwise the smallest power of two in each direction.
KVR_EXPORT bool texture_fits(int texture_width, int texture_height, int width, int height, bool reuse_larger);

} // namespace s_core::s_graph
