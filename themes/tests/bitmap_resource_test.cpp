/*
 * Tests of s_bitmap_resource built from two synthetic DIBs: a 24-bit colour ramp stored blue,
 * green, red, and an 8-bit gray-palette mask whose red becomes alpha. They check that
 * export_pixels copies a rectangle top-down as R,G,B or R,G,B,A. They check that pixels() returns
 * the held export until free_pixels, a refused export or stretch drops it. They also check that a
 * mask applies only when its size matches the picture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shared/i_bitmap.h"
#include "themes/pictures/s_bitmap_resource.h"

using namespace s_core;
using namespace s_core::s_resources;
using s_graph::pf_rgb;
using s_graph::pf_rgba;
using s_platform::s_dib;

namespace {

// A 24-bit picture whose pixel (x, y) is (10 x + y, 100 + y, 200 - x).
s_platform::h_bitmap rgb_ramp(int width, int height) {
  s_platform::h_bitmap dib = s_platform::create_dib_section(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Rows are addressed through stride, which may exceed width * 3, so pixel (x, y) starts at y
      // * stride + x * 3.
      uint8_t* p = dib->bits.data() + size_t(y) * dib->stride + size_t(x) * 3;
      p[0] = uint8_t(200 - x); // stored blue, green, red
      p[1] = uint8_t(100 + y);
      p[2] = uint8_t(10 * x + y);
    }
  return dib;
}

// An 8-bit gray picture whose index, and so whose red, is 7 x + 30 y.
s_platform::h_bitmap gray_mask(int width, int height) {
  auto* dib = new s_dib;
  dib->width = width;
  dib->height = height;
  dib->bits_per_pixel = 8;
  // Rows are padded to a multiple of four bytes: a width of 3 gives (3 + 3) / 4 * 4 = 4.
  dib->stride = (size_t(width) + 3) / 4 * 4;
  dib->bits.assign(dib->stride * size_t(height), 0);
  // A gray palette makes each index its own red, so the mask's alpha at (x, y) is 7x + 30y, e.g.
  // 44 at (2, 1).
  for (int i = 0; i < 256; ++i)
    dib->palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      dib->bits[size_t(y) * dib->stride + size_t(x)] = uint8_t(7 * x + 30 * y);
  return dib;
}

// Copies the held export into a vector of the size pixels() reports; a null pointer gives an empty
// vector, which the refusal checks rely on.
std::vector<uint8_t> exported(i_bitmap_resource* picture) {
  int size = -1;
  const uint8_t* p = picture->pixels(&size);
  return p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>{};
}

} // namespace

TEST(bitmap_resource, exports_rectangles_top_down_with_the_masks_red_as_alpha) {
  s_bitmap_resource* mask = s_bitmap_resource::create(gray_mask(4, 3), nullptr);
  s_bitmap_resource* picture = s_bitmap_resource::create(rgb_ramp(4, 3), mask);
  ASSERT_TRUE(mask && picture);
  EXPECT_EQ(picture->width(), 4);
  EXPECT_EQ(picture->height(), 3);
  // has_alpha follows whether a mask was given; the mask itself was created without one.
  EXPECT_TRUE(picture->has_alpha());
  EXPECT_FALSE(mask->has_alpha());

  // Pixel (1, 1) is stored 199, 101, 11 and exported as 11, 101, 199, so the export turns
  // blue-green-red into red-green-blue, starting at row y = 1.
  ASSERT_TRUE(picture->export_pixels(pf_rgb, 1, 1, 2, 2));
  EXPECT_EQ(exported(picture),
            (std::vector<uint8_t>{11, 101, 199, 21, 101, 198, 12, 102, 199, 22, 102, 198}));
  picture->free_pixels();
  EXPECT_EQ(picture->pixels(nullptr), nullptr);

  // Alpha is the mask's red at the same pixel: (2, 0) gives 14, and (3, 1) gives 7 * 3 + 30 = 51.
  ASSERT_TRUE(picture->export_pixels(pf_rgba, 2, 0, 2, 2));
  EXPECT_EQ(exported(picture),
            (std::vector<uint8_t>{20, 100, 198, 14, 30, 100, 197, 21, 21, 101, 198, 44, 31, 101, 197, 51}));

  // The mask stays with the picture after its own holder lets it go.
  mask->release();
  picture->free_pixels();
  // (0, 2) exports 2, 102, 200 with alpha 30 * 2 = 60, read from the mask the picture still holds.
  ASSERT_TRUE(picture->export_pixels(pf_rgba, 0, 2, 1, 1));
  EXPECT_EQ(exported(picture), (std::vector<uint8_t>{2, 102, 200, 60}));
  picture->release();
}

TEST(bitmap_resource, without_a_mask_of_its_own_size_every_pixel_is_opaque) {
  s_bitmap_resource* plain = s_bitmap_resource::create(rgb_ramp(2, 1), nullptr);
  s_bitmap_resource* small_mask = s_bitmap_resource::create(gray_mask(1, 1), nullptr);
  s_bitmap_resource* masked = s_bitmap_resource::create(rgb_ramp(2, 1), small_mask);
  // Both pictures export the same bytes with alpha 255, because a 1x1 mask does not match the 2x1
  // picture and is not used.
  for (s_bitmap_resource* picture : {plain, masked}) {
    ASSERT_TRUE(picture->export_pixels(pf_rgba, 0, 0, 2, 1));
    EXPECT_EQ(exported(picture), (std::vector<uint8_t>{0, 100, 200, 255, 10, 100, 199, 255}));
  }
  // has_alpha is still true, so it reports that a mask is attached, not that its red is applied.
  EXPECT_TRUE(masked->has_alpha());
  masked->release();
  small_mask->release();
  plain->release();
}

TEST(bitmap_resource, an_export_is_kept_for_its_format_and_rectangle_only) {
  s_bitmap_resource* picture = s_bitmap_resource::create(rgb_ramp(3, 3), nullptr);
  ASSERT_TRUE(picture->export_pixels(pf_rgb, 0, 0, 1, 1));
  const uint8_t* first = picture->pixels(nullptr);
  // Changing the bitmap behind a kept export shows which calls make it anew.
  picture->hbitmap()->bits[2] = 99;
  ASSERT_TRUE(picture->export_pixels(pf_rgb, 0, 0, 1, 1));
  // With the same format and rectangle, the held buffer comes back as it was, red 0 included, not
  // rebuilt from byte 2 (the red of pixel (0, 0)).
  EXPECT_EQ(picture->pixels(nullptr), first);
  EXPECT_EQ(exported(picture), (std::vector<uint8_t>{0, 100, 200}));

  ASSERT_TRUE(picture->export_pixels(pf_rgb, 1, 1, 1, 1));
  EXPECT_EQ(exported(picture), (std::vector<uint8_t>{11, 101, 199}));
  // After a different rectangle, this one is built again and now reads red 99.
  ASSERT_TRUE(picture->export_pixels(pf_rgb, 0, 0, 1, 1));
  EXPECT_EQ(exported(picture), (std::vector<uint8_t>{99, 100, 200}));
  ASSERT_TRUE(picture->export_pixels(pf_rgba, 0, 0, 1, 1));
  EXPECT_EQ(exported(picture), (std::vector<uint8_t>{99, 100, 200, 255}));

  // Refused formats and rectangles leave nothing exported.
  struct s_case {
    int format, x, y, width, height;
  };
  for (const s_case& c :
       {s_case{7, 0, 0, 1, 1}, s_case{pf_rgb, -1, 0, 1, 1}, s_case{pf_rgb, 0, 0, 4, 1},
        s_case{pf_rgb, 2, 2, 1, 2}, s_case{pf_rgb, 0, 0, 0, 1}, s_case{pf_rgba, 1, 1, 3, 3}}) {
    // Each case starts from a held export, so the check shows that a refusal also drops an earlier
    // export. The cases are: an unknown format, a negative x, a width past 3, rows past the bottom
    // (2 + 2 > 3), a zero width, and an RGBA rectangle past both edges.
    ASSERT_TRUE(picture->export_pixels(pf_rgb, 0, 0, 1, 1));
    EXPECT_FALSE(picture->export_pixels(c.format, c.x, c.y, c.width, c.height))
        << c.format << " " << c.x << "," << c.y << " " << c.width << "x" << c.height;
    int size = -1;
    EXPECT_EQ(picture->pixels(&size), nullptr);
    EXPECT_EQ(size, 0);
  }
  picture->release();
}

TEST(bitmap_resource, stretch_changes_the_size_keeps_a_flat_colour_and_drops_the_export) {
  s_platform::h_bitmap flat = s_platform::create_dib_section(3, 2);
  for (size_t i = 0; i < flat->bits.size(); i += 3)
    flat->bits[i] = 180; // blue
  s_bitmap_resource* mask = s_bitmap_resource::create(gray_mask(3, 2), nullptr);
  s_bitmap_resource* picture = s_bitmap_resource::create(flat, mask);
  ASSERT_TRUE(picture->export_pixels(pf_rgba, 0, 0, 1, 1));

  // Stretching resizes the picture but not its 3x2 mask, and drops any held export.
  picture->stretch(200, 150, nullptr);
  EXPECT_EQ(picture->width(), 200);
  EXPECT_EQ(picture->height(), 150);
  EXPECT_EQ(picture->pixels(nullptr), nullptr);
  // The far corner still shows the flat blue, now with alpha 255.
  ASSERT_TRUE(picture->export_pixels(pf_rgba, 199, 149, 1, 1));
  // The mask kept its size, so it no longer gives alpha.
  EXPECT_EQ(exported(picture), (std::vector<uint8_t>{0, 0, 180, 255}));

  // A zero width leaves the width at 200.
  picture->stretch(0, 5, nullptr);
  EXPECT_EQ(picture->width(), 200);
  picture->release();
  mask->release();
}
