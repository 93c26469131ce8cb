// Which parts of a small picture are opaque, as uploads leave them.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/alpha_map.h"

using namespace s_core;
using namespace s_core::s_graph;

namespace {

// A 6x6 RGBA skin whose corner texels are transparent and whose ring
// around the middle 2x2 is half transparent at (1, 2).
std::vector<uint8_t> skin() {
  std::vector<uint8_t> bytes(6 * 6 * 4, 255);
  for (const auto& [x, y] : {std::pair{0, 0}, {5, 0}, {0, 5}, {5, 5}})
    bytes[(y * 6 + x) * 4 + 3] = 0;
  bytes[(2 * 6 + 1) * 4 + 3] = 128;
  return bytes;
}

} // namespace

TEST(graphics_alpha_map, parts_of_a_skin_are_opaque_where_every_texel_read_is) {
  s_alpha_map map;
  map.reset(6, 6);
  ASSERT_TRUE(map.mapped());
  EXPECT_FALSE(map.opaque_in({0, 0, 6, 6}, 0)) << "nothing uploaded yet";
  const std::vector<uint8_t> bytes = skin();
  map.note(0, 0, 6, 6, pf_rgba, bytes.data(), 4);
  const struct {
    s_rect part;
    int margin;
    bool opaque;
    const char* what;
  } cases[] = {
      {{2, 2, 2, 2}, 0, true, "the middle"},
      {{3, 2, 2, 2}, 1, true, "the middle and its neighbours right of the half-transparent texel"},
      {{2, 2, 2, 2}, 1, false, "a neighbour read by the filter is half transparent"},
      {{1, 1, 4, 1}, 0, true, "the top of the ring"},
      {{1, 1, 4, 1}, 1, false, "the corners next to it"},
      {{1, 2, 1, 1}, 0, false, "the half-transparent texel"},
      {{0, 0, 1, 1}, 0, false, "a corner"},
      {{1, 0, 4, 1}, 0, true, "the top edge between the corners"},
      {{4, 4, 3, 3}, 0, false, "a part reaching outside the picture"},
      {{2, 2, 0, 2}, 0, false, "an empty part"},
      {{2, 2, -1, 2}, 0, false, "a part of negative width"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(map.opaque_in(c.part, c.margin), c.opaque) << c.what;
}

TEST(graphics_alpha_map, later_uploads_spoil_and_mend_parts_and_clearing_forgets_all) {
  s_alpha_map map;
  map.reset(4, 3);
  const std::vector<uint8_t> opaque(4 * 3 * 4, 255);
  map.note(0, 0, 4, 3, pf_bgra, opaque.data(), 4);
  EXPECT_TRUE(map.opaque_in({0, 0, 4, 3}, 0));
  // A transparent texel at (3, 1), given with its upload partly outside.
  const uint8_t clear_pair[] = {0, 0, 0, 0, 9, 9, 9, 9};
  map.note(3, 1, 2, 1, pf_rgba, clear_pair, 4);
  EXPECT_FALSE(map.opaque_in({0, 0, 4, 3}, 0));
  EXPECT_TRUE(map.opaque_in({0, 0, 3, 3}, 0));
  // Formats without alpha mend it; colour indices and missing pixels never do.
  const uint8_t rgb[] = {1, 2, 3};
  map.note(3, 1, 1, 1, pf_color_index, rgb, 1);
  EXPECT_FALSE(map.opaque_in({3, 1, 1, 1}, 0));
  map.note(3, 1, 1, 1, pf_rgb, rgb, 1);
  EXPECT_TRUE(map.opaque_in({0, 0, 4, 3}, 0));
  map.note(0, 0, 1, 1, pf_rgba, nullptr, 4);
  EXPECT_FALSE(map.opaque_in({0, 0, 1, 1}, 0));
  map.note(0, 0, 1, 1, pf_rgb, rgb, 1);
  map.clear();
  EXPECT_FALSE(map.opaque_in({1, 1, 1, 1}, 0));
}

// One-byte alpha rows of three texels come padded to four bytes: the pad
// byte is not the next row's first texel.
TEST(graphics_alpha_map, rows_are_read_padded_to_the_unpack_alignment) {
  s_alpha_map map;
  map.reset(3, 2);
  const uint8_t padded[] = {255, 255, 255, 0, 255, 255, 0, 7};
  map.note(0, 0, 3, 2, pf_alpha, padded, 4);
  EXPECT_TRUE(map.opaque_in({0, 0, 3, 1}, 0));
  EXPECT_TRUE(map.opaque_in({0, 1, 2, 1}, 0));
  EXPECT_FALSE(map.opaque_in({2, 1, 1, 1}, 0));
  map.note(0, 0, 3, 2, pf_alpha, padded, 1); // unpadded: the 0 falls on (0, 1)
  EXPECT_FALSE(map.opaque_in({0, 1, 1, 1}, 0));
  EXPECT_EQ(upload_row_bytes(pf_rgb, 3, 4), 12u);
  EXPECT_EQ(upload_row_bytes(pf_luminance_alpha, 3, 8), 8u);
}

TEST(graphics_alpha_map, large_or_empty_pictures_are_not_mapped) {
  s_alpha_map map;
  for (const auto& [width, height] : {std::pair{0, 10}, {10, -1}, {129, 128}, {1 << 16, 1 << 16}}) {
    map.reset(width, height);
    EXPECT_FALSE(map.mapped()) << width << "x" << height;
    EXPECT_FALSE(map.opaque_in({0, 0, 1, 1}, 0));
  }
  map.reset(128, 128);
  EXPECT_TRUE(map.mapped());
}
