/*
 * Maps a visible slice of a scrolling echogram onto the ring's columns and splits the slice where
 * it wraps.
 */
#include "panelset/echogram/echo_ring.h"

#include <algorithm>

namespace s_core::s_gui {

int ring_pieces(int columns, int64_t end, int control_width, int src_x, int src_width, int dst_x,
                int dst_width, s_ring_piece (&out)[2]) {
  if (columns <= 0 || src_width <= 0)
    return 0;
  // The source in the image's columns, then cut to those the ring holds.
  const int64_t from = int64_t(columns) - control_width + src_x;
  const int64_t to = from + src_width;
  const int64_t first = std::max<int64_t>(from, 0);
  const int64_t last = std::min<int64_t>(to, columns);
  if (last <= first)
    return 0;
  // Example: 100 columns, a control 150 wide, and source 0..149 over 300 pixels give from = -50,
  // so 50 columns are cut and left becomes 100; with end 230 the start is column 30, giving pieces
  // {30,70,100,140} and {0,30,240,60}.
  const int64_t left = dst_x + (first - from) * dst_width / src_width;
  const int64_t right = int64_t(dst_x) + dst_width - (to - last) * dst_width / src_width;
  const int count = int(last - first);
  const int width = int(right - left);
  const int start = ring_column(columns, end + first);
  if (start + count <= columns) {
    out[0] = {start, count, int(left), width};
    return 1;
  }
  const int head = columns - start;
  const int head_width = int(int64_t(head) * width / count);
  out[0] = {start, head, int(left), head_width};
  out[1] = {0, count - head, int(left) + head_width, width - head_width};
  return 2;
}

} // namespace s_core::s_gui
