/*
 * Tracks which texels of a small texture have full alpha: a byte per texel, plus a summed-area
 * table so a rectangle's translucent count takes four lookups. reset and clear mark every texel
 * translucent, and note overwrites the clipped area of an upload from its bytes; each rebuilds the
 * sums whenever it changes the map. opaque_in then asks whether a part plus a margin holds no
 * translucent texel. Free helpers give a format's bytes per texel, its opacity test and GL's
 * padded row length.
 */
#include "graphics/alpha_map.h"

#include <algorithm>

namespace s_core::s_graph {

int texel_bytes(e_pixel_format format) {
  switch (format) {
  case pf_rgba:
  case pf_bgra: return 4;
  case pf_rgb:
  case pf_bgr: return 3;
  case pf_luminance_alpha: return 2;
  case pf_color_index:
  case pf_red:
  case pf_green:
  case pf_blue:
  case pf_alpha:
  case pf_luminance: return 1;
  }
  // A value outside the enumeration gets 0, and note then ignores the upload.
  return 0;
}

bool texel_opaque(e_pixel_format format, const uint8_t* texel) {
  switch (format) {
  case pf_rgba:
  case pf_bgra: return texel[3] == 255;
  case pf_luminance_alpha: return texel[1] == 255;
  case pf_alpha: return texel[0] == 255;
  case pf_rgb:
  case pf_bgr:
  case pf_luminance:
  case pf_red:
  case pf_green:
  case pf_blue: return true;
  case pf_color_index: return false;
  }
  return false;
}

size_t upload_row_bytes(e_pixel_format format, int width, int row_alignment) {
  const size_t bytes = size_t(std::max(width, 0)) * size_t(texel_bytes(format));
  const size_t alignment = row_alignment > 0 ? size_t(row_alignment) : 1;
  // Rounds up to the alignment: ten RGB texels are 30 bytes, which alignment 4 pads to 32. An
  // alignment of 0 or below counts as 1.
  return (bytes + alignment - 1) / alignment * alignment;
}

void s_alpha_map::reset(int width, int height) {
  m_translucent.clear();
  m_sums.clear();
  m_width = m_height = 0;
  // The product is taken in 64 bits before the compare; 200 x 100 = 20000 is above 16384, so the
  // map is left empty.
  if (width <= 0 || height <= 0 || int64_t(width) * height > max_texels)
    return;
  m_width = width;
  m_height = height;
  m_translucent.assign(size_t(width) * size_t(height), 1);
  // Filling the sums is what makes mapped() true.
  sum();
}

void s_alpha_map::clear() {
  reset(m_width, m_height);
}

void s_alpha_map::note(int x, int y, int width, int height, e_pixel_format format, const void* pixels,
                       int row_alignment) {
  if (!mapped() || width <= 0 || height <= 0 || texel_bytes(format) == 0)
    return;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The upload is clipped to the picture; one at x -2 with width 5 on a 4-wide map covers columns
  // 0 to 2.
  const int x1 = std::min(x + width, m_width), y1 = std::min(y + height, m_height);
  if (x0 >= x1 || y0 >= y1)
    return;
  const auto* bytes = static_cast<const uint8_t*>(pixels);
  const size_t row_bytes = upload_row_bytes(format, width, row_alignment);
  const int step = texel_bytes(format);
  for (int row = y0; row < y1; ++row)
    for (int column = x0; column < x1; ++column) {
      const uint8_t* texel =
          bytes ? bytes + size_t(row - y) * row_bytes + size_t(column - x) * step : nullptr;
      // Null pixels mark every covered texel translucent.
      m_translucent[size_t(row) * m_width + column] = !(texel && texel_opaque(format, texel));
    }
  // The whole table is rebuilt after each upload.
  sum();
}

void s_alpha_map::sum() {
  const size_t stride = size_t(m_width) + 1;
  // An extra leading row and column of zeros lets lookups at x0 or y0 of 0 need no bounds checks.
  m_sums.assign(stride * (size_t(m_height) + 1), 0);
  for (int row = 0; row < m_height; ++row)
    for (int column = 0; column < m_width; ++column)
      m_sums[(row + 1) * stride + column + 1] =
          uint16_t(m_translucent[size_t(row) * m_width + column] + m_sums[row * stride + column + 1] +
                   m_sums[(row + 1) * stride + column] - m_sums[row * stride + column]);
}

uint32_t s_alpha_map::translucent_in(int x0, int y0, int x1, int y1) const {
  const size_t stride = size_t(m_width) + 1;
  // x1 and y1 are exclusive, so this counts columns x0 to x1 - 1 and rows y0 to y1 - 1.
  return uint32_t(m_sums[y1 * stride + x1]) - m_sums[y0 * stride + x1] - m_sums[y1 * stride + x0] +
         m_sums[y0 * stride + x0];
}

bool s_alpha_map::opaque_in(const s_rect& part, int margin) const {
  if (!mapped() || part.width <= 0 || part.height <= 0)
    return false;
  if (part.x < 0 || part.y < 0 || part.x + part.width > m_width || part.y + part.height > m_height)
    return false;
  // The part itself must lie inside the picture, but the margin is clipped: a part at (0, 0) with
  // margin 2 is checked from (0, 0).
  const int x0 = std::max(part.x - margin, 0), y0 = std::max(part.y - margin, 0);
  const int x1 = std::min(part.x + part.width + margin, m_width);
  const int y1 = std::min(part.y + part.height + margin, m_height);
  return translucent_in(x0, y0, x1, y1) == 0;
}

} // namespace s_core::s_graph
