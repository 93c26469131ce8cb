#pragma once
#include <cstddef>

#include "shared/export.h"
#include "shared/graph_types.h"

namespace s_core::s_graph {

// Appends the points of an arc around (cx, cy) to points[*count ..]: the
// point at angle `from`, one at every step (accumulated in single precision)
// while the angle is below `to`, and the point at `to`. A step that is not
// positive, or an arc that needs more room than is left, is refused: false,
// *count unchanged, nothing written past `capacity`.
KVR_EXPORT bool append_arc(s_pointf* points, size_t capacity, size_t* count, float cx, float cy, float radius,
                           float from, float to, float step);

} // namespace s_core::s_graph
