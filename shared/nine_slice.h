#pragma once
#include <array>

#include "shared/graph_types.h"

namespace s_core::s_graph {

// The nine pieces that four borders cut a rectangle into, row by row:
// top-left corner, top edge, top-right corner, left edge, centre, right edge,
// bottom-left corner, bottom edge, bottom-right corner. Corners keep the
// borders' sizes; edges and centre take what lies between.
enum e_slice : int {
  slice_top_left,
  slice_top,
  slice_top_right,
  slice_left,
  slice_centre,
  slice_right,
  slice_bottom_left,
  slice_bottom,
  slice_bottom_right,
};

using s_nine_slice = std::array<s_rect, 9>;

constexpr s_nine_slice nine_slice(const s_rect& r, int left, int top, int right, int bottom) {
  const int middle_w = r.width - left - right;
  const int middle_h = r.height - top - bottom;
  const int right_x = r.x + r.width - right;
  const int bottom_y = r.y + r.height - bottom;
  return {{
      {r.x, r.y, left, top},
      {r.x + left, r.y, middle_w, top},
      {right_x, r.y, right, top},
      {r.x, r.y + top, left, middle_h},
      {r.x + left, r.y + top, middle_w, middle_h},
      {right_x, r.y + top, right, middle_h},
      {r.x, bottom_y, left, bottom},
      {r.x + left, bottom_y, middle_w, bottom},
      {right_x, bottom_y, right, bottom},
  }};
}

} // namespace s_core::s_graph
