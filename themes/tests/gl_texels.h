#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "shared/i_bitmap.h"

namespace s_core::s_test {

// The texture's texels as R, G, B, A, rows of texture_width (GL context current).
inline std::vector<uint8_t> texels(s_graph::i_bitmap* bitmap) {
  std::vector<uint8_t> out(size_t(bitmap->texture_width()) * size_t(bitmap->texture_height()) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, bitmap->texture_id());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return out;
}

} // namespace s_core::s_test
