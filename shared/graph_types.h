#pragma once
#include <cstdint>

#include "shared/tpl_s_color.h"

// The small records of the drawing interface. Coordinates are window pixels,
// origin at the upper-left corner, y pointing down.
namespace s_core::s_graph {

using s_colors::tpl_s_color;

struct s_rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct s_point {
  int32_t x = 0;
  int32_t y = 0;
};

struct s_pointf {
  float x = 0;
  float y = 0;
};

struct s_rectf {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// One cell of a bitmap cut into columns x rows equal cells; column and row
// count from 1.
struct s_sprite_cell {
  int32_t column = 1;
  int32_t row = 1;
  int32_t columns = 1;
  int32_t rows = 1;
};

// One laid-out character: corners 0 lower-left, 1 upper-left, 2 lower-right,
// 3 upper-right, then the atlas coordinates of the same corners in texels.
struct s_glyph_quad {
  s_pointf corner[4];
  float u[4] = {};
  float v[4] = {};
};

} // namespace s_core::s_graph
