#pragma once
#include <cstdint>
#include <vector>

#include "shared/export.h"
#include "shared/graph_types.h"
#include "shared/i_bitmap.h"

namespace s_core::s_graph {

// Which texels of a small picture have full alpha, so that a draw of a part
// of it (the middle of a skin, say) can go without blending while its
// rounded corners still blend. Larger pictures are not mapped.
class KVR_EXPORT s_alpha_map {
public:
  static constexpr int max_texels = 128 * 128;

  // Every texel translucent (a new texture holds nothing yet); not mapped
  // when the picture has no size or more than max_texels.
  void reset(int width, int height);
  // An upload of `format` texels at (x, y), each row padded to
  // `row_alignment` bytes as GL reads it; rows and columns outside the
  // picture are left out. Null pixels leave the texels undefined.
  void note(int x, int y, int width, int height, e_pixel_format format, const void* pixels,
            int row_alignment);
  // Every texel translucent again (the texture was cleared).
  void clear();
  bool mapped() const { return !m_sums.empty(); }
  // Every texel of `part` and of its neighbours up to `margin` texels away
  // (inside the picture) has full alpha. False when not mapped or when the
  // part lies outside the picture.
  bool opaque_in(const s_rect& part, int margin) const;

private:
  void sum();
  uint32_t translucent_in(int x0, int y0, int x1, int y1) const;

  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_translucent;
  std::vector<uint16_t> m_sums; // (width + 1) x (height + 1): translucent texels above and left
};

// Bytes of one texel of an upload format (0 for a value outside the table).
int texel_bytes(e_pixel_format format);
// Whether the texel at `texel` has full alpha; formats without alpha give it,
// colour indices never (their alpha is the palette's).
bool texel_opaque(e_pixel_format format, const uint8_t* texel);
// Bytes from one row of an upload to the next, as GL unpacks it.
KVR_EXPORT size_t upload_row_bytes(e_pixel_format format, int width, int row_alignment);

} // namespace s_core::s_graph
