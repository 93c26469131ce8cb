#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi_bitmap.h"

using namespace s_core::s_platform;

namespace {

struct s_dib_deleter {
  void operator()(s_dib* dib) const { delete_bitmap(dib); }
};
using dib_ptr = std::unique_ptr<s_dib, s_dib_deleter>;

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A packed bitmap: the 40-byte information header, `palette` as blue, green,
// red, 0 quads, then `rows` as they are stored.
std::vector<uint8_t> packed(int32_t width, int32_t height, uint16_t bits, uint32_t colors_used,
                            const std::vector<s_rgb>& palette, const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> out(40);
  put32(out, 0, 40);
  put32(out, 4, uint32_t(width));
  put32(out, 8, uint32_t(height));
  out[12] = 1;
  out[14] = uint8_t(bits);
  put32(out, 32, colors_used);
  for (const s_rgb& c : palette)
    out.insert(out.end(), {c.b, c.g, c.r, 0});
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

// Two 24-bit rows of three pixels, each padded to 12 bytes; stored first is
// the bottom row (blue, green, red per pixel).
const std::vector<uint8_t> rows_3x2 = {
    3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0,  // bottom: (1,2,3) (4,5,6) (7,8,9)
    30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0}; // top: (10,20,30) ...

} // namespace

TEST(gdi_bitmap, packed_bitmaps_read_in_both_row_orders_and_with_palettes) {
  dib_ptr up(load_packed_dib(packed(3, 2, 24, 0, {}, rows_3x2).data(), 40 + rows_3x2.size()));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->width, 3);
  EXPECT_EQ(up->height, 2);
  EXPECT_EQ(up->bits_per_pixel, 24);
  EXPECT_EQ(up->stride, 12u);
  EXPECT_EQ(up->pixel(0, 0), (s_rgb{10, 20, 30}));
  EXPECT_EQ(up->pixel(2, 1), (s_rgb{7, 8, 9}));

  // A negative height stores the top row first.
  const auto down_bytes = packed(3, -2, 24, 0, {}, rows_3x2);
  dib_ptr down(load_packed_dib(down_bytes.data(), down_bytes.size()));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->height, 2);
  EXPECT_EQ(down->pixel(0, 0), (s_rgb{1, 2, 3}));

  // 8 bits: a palette of two named by the header, one index per pixel,
  // rows padded to four bytes.
  const auto indexed = packed(2, 2, 8, 2, {{255, 0, 0}, {0, 0, 255}}, {0, 1, 0, 0, 1, 1, 0, 0});
  dib_ptr small(load_packed_dib(indexed.data(), indexed.size()));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->bits_per_pixel, 8);
  EXPECT_EQ(small->pixel(0, 0), (s_rgb{0, 0, 255}));
  EXPECT_EQ(small->pixel(0, 1), (s_rgb{255, 0, 0}));
  EXPECT_EQ(small->pixel(1, 1), (s_rgb{0, 0, 255}));

  // A count of 0 means all 256 entries.
  std::vector<s_rgb> gray(256);
  for (int i = 0; i < 256; ++i)
    gray[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  const auto full = packed(1, 1, 8, 0, gray, {200, 0, 0, 0});
  dib_ptr one(load_packed_dib(full.data(), full.size()));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->pixel(0, 0), (s_rgb{200, 200, 200}));
}

TEST(gdi_bitmap, packed_bitmaps_that_do_not_fit_their_data_are_refused) {
  const auto good = packed(3, 2, 24, 0, {}, rows_3x2);
  struct s_case {
    const char* what;
    size_t offset; // where the header is spoilt, or the size cut
    uint32_t value;
    bool cut;
  };
  const s_case cases[] = {
      {"header size below 40", 0, 12, false},
      {"header larger than the data", 0, 4096, false},
      {"width 0", 4, 0, false},
      {"negative width", 4, uint32_t(-3), false},
      {"width beyond the limit", 4, max_dib_side + 1, false},
      {"height 0", 8, 0, false},
      {"height beyond the limit", 8, uint32_t(-(max_dib_side + 1)), false},
      {"two planes", 12, 2 | 24 << 16, false},
      {"16 bits", 12, 1 | 16 << 16, false},
      {"compressed", 16, 1, false},
      {"more than 256 colours", 32, 257, false},
      {"palette beyond the data", 32, 200, false},
      {"last row one byte short", good.size() - 1, 0, true},
      {"header cut", 39, 0, true},
  };
  for (const s_case& c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.cut)
      bytes.resize(c.offset);
    else
      put32(bytes, c.offset, c.value);
    dib_ptr dib(load_packed_dib(bytes.data(), bytes.size()));
    EXPECT_FALSE(dib) << c.what;
  }
  EXPECT_FALSE(load_packed_dib(nullptr, 100));
}

TEST(gdi_bitmap, new_pictures_are_black_within_the_size_limit) {
  dib_ptr dib(create_dib_section(5, 3));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->stride, 16u);
  EXPECT_EQ(dib->bits.size(), 48u);
  EXPECT_EQ(dib->pixel(4, 2), (s_rgb{0, 0, 0}));
  EXPECT_FALSE(create_dib_section(0, 3));
  EXPECT_FALSE(create_dib_section(3, max_dib_side + 1));
}

TEST(gdi_bitmap, halftone_stretch_averages_the_area_each_pixel_covers) {
  // Black and white side by side become one gray pixel; a uniform colour
  // stays that colour at any size; an 8-bit picture stretches through its palette.
  const auto two = packed(2, 1, 24, 0, {}, {0, 0, 0, 255, 255, 255, 0, 0});
  dib_ptr pair(load_packed_dib(two.data(), two.size()));
  ASSERT_TRUE(pair);
  dib_ptr gray(stretch_halftone(*pair, 1, 1));
  ASSERT_TRUE(gray);
  EXPECT_EQ(gray->pixel(0, 0), (s_rgb{128, 128, 128}));

  dib_ptr wide(stretch_halftone(*pair, 4, 3));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->pixel(0, 2), (s_rgb{0, 0, 0}));
  EXPECT_EQ(wide->pixel(3, 0), (s_rgb{255, 255, 255}));

  const auto indexed = packed(3, 3, 8, 1, {{40, 90, 140}}, std::vector<uint8_t>(12, 0));
  dib_ptr flat(load_packed_dib(indexed.data(), indexed.size()));
  ASSERT_TRUE(flat);
  for (const auto& [w, h] : {std::pair{1, 1}, {2, 5}, {7, 2}, {200, 150}}) {
    dib_ptr out(stretch_halftone(*flat, w, h));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, w);
    EXPECT_EQ(out->height, h);
    EXPECT_EQ(out->bits_per_pixel, 24);
    EXPECT_EQ(out->pixel(w - 1, h - 1), (s_rgb{40, 90, 140})) << w << "x" << h;
    EXPECT_EQ(out->pixel(w / 2, 0), (s_rgb{40, 90, 140})) << w << "x" << h;
  }
  EXPECT_FALSE(stretch_halftone(*flat, 0, 10));
}
