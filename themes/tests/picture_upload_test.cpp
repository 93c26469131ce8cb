// Pictures into GL bitmaps on the headless window: what the texture holds
// after a fill, which steps a fill runs, and tiled pictures.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "shared/i_bitmap.h"
#include "tests/support/headless_surface.h"
#include "themes/pictures/picture_upload.h"
#include "themes/pictures/s_bitmap_resource.h"
#include "themes/tests/gl_texels.h"

using namespace s_core;
using namespace s_core::s_resources;
using namespace s_core::s_test;
using s_graph::i_bitmap;
using s_graph::s_rect;

namespace {

// A picture whose pixel (x, y) is (x + 16 y + base, 100 + y, 200 - x).
s_platform::h_bitmap ramp(int width, int height, int base = 0) {
  s_platform::h_bitmap dib = s_platform::create_dib_section(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = dib->bits.data() + dib->stride * size_t(y) + size_t(x) * 3;
      p[0] = uint8_t(200 - x);
      p[1] = uint8_t(100 + y);
      p[2] = uint8_t(x + 16 * y + base);
    }
  return dib;
}

// The picture's pixels as the texture should hold them: R, G, B and the
// given alpha for each.
std::vector<uint8_t> expected(i_bitmap_resource* picture, int texture_width, int texture_height,
                              const std::vector<uint8_t>& alpha) {
  std::vector<uint8_t> out(size_t(texture_width) * size_t(texture_height) * 4);
  for (int y = 0; y < picture->height(); ++y)
    for (int x = 0; x < picture->width(); ++x) {
      const s_platform::s_rgb p = picture->hbitmap()->pixel(x, y);
      uint8_t* t = out.data() + (size_t(y) * size_t(texture_width) + size_t(x)) * 4;
      t[0] = p.r;
      t[1] = p.g;
      t[2] = p.b;
      t[3] = alpha.empty() ? 255 : alpha[size_t(y * picture->width() + x)];
    }
  return out;
}

// Only the picture's own area of a texture is compared.
void expect_area(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int texture_width,
                 int width, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) {
        const size_t i = (size_t(y) * size_t(texture_width) + size_t(x)) * 4 + size_t(c);
        ASSERT_EQ(int(got[i]), int(want[i])) << "texel " << x << ", " << y << " component " << c;
      }
}

class themes_upload : public gl_test {
protected:
  void TearDown() override {
    safe_release(m_bitmap);
    // The surface's standing alignment, whatever a test left.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }

  i_bitmap* m_bitmap = s_graph::create_bitmap();
};

} // namespace

TEST_F(themes_upload, a_masked_picture_fills_rgba_with_the_masks_red_as_alpha) {
  // 8-bit gray mask: index = red = 40 x + 7 y.
  auto* mask_dib = new s_platform::s_dib;
  mask_dib->width = 5;
  mask_dib->height = 3;
  mask_dib->bits_per_pixel = 8;
  mask_dib->stride = 8;
  mask_dib->bits.assign(24, 0);
  std::vector<uint8_t> alpha;
  for (int i = 0; i < 256; ++i)
    mask_dib->palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      alpha.push_back(mask_dib->bits[size_t(y) * 8 + size_t(x)] = uint8_t(40 * x + 7 * y));
  s_bitmap_resource* mask = s_bitmap_resource::create(mask_dib, nullptr);
  s_bitmap_resource* picture = s_bitmap_resource::create(ramp(5, 3), mask);

  ASSERT_TRUE(fill_bitmap(m_bitmap, picture, true, true));
  EXPECT_EQ(m_bitmap->width(), 5);
  EXPECT_EQ(m_bitmap->height(), 3);
  expect_area(texels(m_bitmap), expected(picture, 8, 4, alpha), 8, 5, 3);
  picture->release();
  mask->release();
}

TEST_F(themes_upload, an_unmasked_picture_of_odd_width_fills_rgb_rows_whatever_the_alignment_was) {
  s_bitmap_resource* picture = s_bitmap_resource::create(ramp(5, 3), nullptr);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4); // 15-byte rows would be read as 16
  ASSERT_TRUE(fill_bitmap(m_bitmap, picture, true, true));
  expect_area(texels(m_bitmap), expected(picture, 8, 4, {}), 8, 5, 3);
  picture->release();
}

TEST_F(themes_upload, a_fill_runs_only_the_steps_asked_for) {
  s_bitmap_resource* first = s_bitmap_resource::create(ramp(5, 3), nullptr);
  s_bitmap_resource* second = s_bitmap_resource::create(ramp(5, 3, 100), nullptr);
  s_bitmap_resource* no_pixels = s_bitmap_resource::create(nullptr, nullptr);
  ASSERT_TRUE(fill_bitmap(m_bitmap, first, true, true));
  const unsigned texture = m_bitmap->texture_id();

  // Nothing asked: nothing needed, not even a picture.
  EXPECT_TRUE(fill_bitmap(m_bitmap, nullptr, false, false));
  EXPECT_TRUE(fill_bitmap(m_bitmap, second, false, false));
  expect_area(texels(m_bitmap), expected(first, 8, 4, {}), 8, 5, 3);
  // A step to run without a picture fails.
  EXPECT_FALSE(fill_bitmap(m_bitmap, nullptr, false, true));
  EXPECT_FALSE(fill_bitmap(m_bitmap, nullptr, true, false));
  // Pixels whose export fails leave the texture as it was, and the fill is done.
  EXPECT_TRUE(fill_bitmap(m_bitmap, no_pixels, false, true));
  expect_area(texels(m_bitmap), expected(first, 8, 4, {}), 8, 5, 3);
  // Pixels only: new pixels in the same texture.
  EXPECT_TRUE(fill_bitmap(m_bitmap, second, false, true));
  EXPECT_EQ(m_bitmap->texture_id(), texture);
  expect_area(texels(m_bitmap), expected(second, 8, 4, {}), 8, 5, 3);
  no_pixels->release();
  second->release();
  first->release();
}

TEST(themes_tiles, pictures_past_1024_are_cut_row_by_row_with_short_last_ones) {
  struct s_case {
    int width, height;
    std::vector<s_rect> tiles;
  };
  const s_case cases[] = {
      {1024, 1024, {{0, 0, 1024, 1024}}},
      {300, 20, {{0, 0, 300, 20}}},
      {0, 0, {{0, 0, 0, 0}}},
      {1025, 10, {{0, 0, 1024, 10}, {1024, 0, 1, 10}}},
      {2500,
       1100,
       {{0, 0, 1024, 1024},
        {1024, 0, 1024, 1024},
        {2048, 0, 452, 1024},
        {0, 1024, 1024, 76},
        {1024, 1024, 1024, 76},
        {2048, 1024, 452, 76}}},
  };
  for (const s_case& c : cases) {
    const std::vector<s_rect> tiles = picture_tiles(c.width, c.height);
    ASSERT_EQ(tiles.size(), c.tiles.size()) << c.width << " x " << c.height;
    for (size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(tiles[i].x, c.tiles[i].x) << i;
      EXPECT_EQ(tiles[i].y, c.tiles[i].y) << i;
      EXPECT_EQ(tiles[i].width, c.tiles[i].width) << i;
      EXPECT_EQ(tiles[i].height, c.tiles[i].height) << i;
    }
  }
}

TEST_F(themes_upload, a_wide_picture_becomes_a_union_of_tiles_holding_their_own_pixels) {
  s_bitmap_resource* picture = s_bitmap_resource::create(ramp(1027, 3), nullptr);
  s_graph::i_bitmap_union* tiles = s_graph::create_union_bitmap(1027, 3);
  add_picture_tiles(tiles, picture);
  ASSERT_EQ(tiles->count(), 2u);
  EXPECT_EQ(picture->pixels(nullptr), nullptr); // each tile's export is freed

  const s_graph::s_bitmap_piece* right = tiles->piece(1);
  EXPECT_EQ(tiles->piece(0)->x, 0);
  EXPECT_EQ(tiles->piece(0)->bitmap->width(), 1024);
  EXPECT_EQ(right->x, 1024);
  EXPECT_EQ(right->y, 0);
  ASSERT_EQ(right->bitmap->width(), 3);
  ASSERT_EQ(right->bitmap->height(), 3);
  // The right tile's 9-byte rows hold columns 1024 to 1026.
  const std::vector<uint8_t> got = texels(right->bitmap);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      const s_platform::s_rgb p = picture->hbitmap()->pixel(1024 + x, y);
      const uint8_t* t = got.data() + (size_t(y) * size_t(right->bitmap->texture_width()) + size_t(x)) * 4;
      EXPECT_EQ(t[0], p.r) << x << ", " << y;
      EXPECT_EQ(t[1], p.g);
      EXPECT_EQ(t[2], p.b);
    }
  tiles->release();
  picture->release();
}
