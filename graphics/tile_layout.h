#pragma once
#include "shared/graph_types.h"

namespace s_core::s_graph {

// One textured quad: window rectangle from (x0, y0) to (x1, y1), texture
// coordinates from (u0, v0) to (u1, v1).
struct s_tile_quad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

// Covers dst with copies of the source region of a texture of texture_width x
// texture_height, from dst's upper-left corner: rows of full tiles, each row
// ended by a tile cut at the right edge (its source cut to the same fraction),
// then one row cut at the bottom edge. Nothing for an empty source or texture.
template <class Emit>
void for_each_tile(const s_rect& dst, const s_rect& src, int texture_width, int texture_height, Emit emit) {
  if (src.width <= 0 || src.height <= 0 || texture_width <= 0 || texture_height <= 0)
    return;
  const int across = dst.width / src.width;
  const int down = dst.height / src.height;
  const float u0 = float(src.x) / texture_width;
  const float u1 = float(src.x + src.width) / texture_width;
  const float v0 = float(src.y) / texture_height;
  const float v1 = float(src.y + src.height) / texture_height;
  const float u_cut = u0 + (float(dst.width) / src.width - across) * (u1 - u0);
  const float v_cut = v0 + (float(dst.height) / src.height - down) * (v1 - v0);
  const float right = float(dst.x + dst.width);
  const float bottom = float(dst.y + dst.height);

  const auto row = [&](float top, float row_bottom, float v_far) {
    float x = float(dst.x);
    for (int i = 0; i < across; ++i, x += src.width)
      emit(s_tile_quad{x, top, x + src.width, row_bottom, u0, v0, u1, v_far});
    emit(s_tile_quad{x, top, right, row_bottom, u0, v0, u_cut, v_far});
  };
  float y = float(dst.y);
  for (int j = 0; j < down; ++j, y += src.height)
    row(y, y + src.height, v1);
  row(y, bottom, v_cut);
}

} // namespace s_core::s_graph
