/*
 * Computes power-of-two texture sides and decides whether an existing texture can serve a bitmap
 * size: exactly, at any larger size, or at the tightest power of two in each direction.
 */
#include "graphics/texture_size.h"

namespace s_core::s_graph {
namespace {

bool smallest_above(int texture, int wanted) {
  // A texture of 8 serves wanted sizes 5 to 8: for 5, 8 >= 5 and 4 < 5.
  return texture >= wanted && texture / 2 < wanted;
}

} // namespace

int texture_extent(int logical) {
  if (logical > max_texture_extent)
    return 0;
  int extent = 1;
  // Doubling from 1: a logical 5 goes 1, 2, 4, 8 and returns 8.
  while (extent < logical)
    extent *= 2;
  return extent;
}

bool texture_fits(int texture_width, int texture_height, int width, int height, bool reuse_larger) {
  if (texture_width == width && texture_height == height)
    return true;
  if (reuse_larger)
    return texture_width >= width && texture_height >= height;
  return smallest_above(texture_width, width) && smallest_above(texture_height, height);
}

} // namespace s_core::s_graph
