#pragma once
#include <cstdint>

#include "shared/export.h"

namespace s_core::s_gui {

// An echogram kept in a ring of texture columns: line n goes to column
// n mod columns, so a new line costs one column whatever the width, and the
// image is drawn as at most two quads. Seen as a scrolling image, column c
// (0 the oldest, columns - 1 the newest) is ring column (end + c) mod
// columns, end being the number of lines placed so far.
struct s_ring_piece {
  int src_x = 0; // ring columns src_x .. src_x + src_width - 1
  int src_width = 0;
  int dst_x = 0; // stretched over dst_x .. dst_x + dst_width - 1
  int dst_width = 0;
};

// The quads that show the visible columns src_x .. src_x + src_width - 1 of
// a control `control_width` wide (its right edge shows the newest column)
// over dst_x .. dst_x + dst_width - 1. Columns the ring does not hold (a
// control wider than the ring) are cut off, and the destination with them in
// proportion; so is a source reaching past the newest column. A piece that
// wraps round the ring's end is split, the destination at the same
// proportion. Returns the number of pieces (0 to 2).
KVR_EXPORT int ring_pieces(int columns, int64_t end, int control_width, int src_x, int src_width, int dst_x,
                           int dst_width, s_ring_piece (&out)[2]);

// The ring column of line `line`.
inline int ring_column(int columns, int64_t line) {
  return columns > 0 ? int(((line % columns) + columns) % columns) : 0;
}

} // namespace s_core::s_gui
