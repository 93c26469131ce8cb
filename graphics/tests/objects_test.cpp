// Bitmap unions and pixel-buffer locking: reference handling and bounds, no GL.
#include <gmock/gmock.h>

#include "shared/i_bitmap.h"
#include "shared/i_pixel_buffer.h"

using namespace s_core;
using namespace s_core::s_graph;

TEST(graphics_objects, a_union_takes_over_its_tiles_and_lets_them_go) {
  i_bitmap_union* picture = create_union_bitmap(640, 480);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 640);
  EXPECT_EQ(picture->height(), 480);

  i_bitmap* left = create_bitmap();
  i_bitmap* right = create_bitmap();
  left->add_ref(); // the test's own look at them
  right->add_ref();
  const s_bitmap_piece pieces[] = {{left, 0, 0}, {nullptr, 5, 5}, {right, 320, 0}};
  for (const auto& piece : pieces)
    picture->add(&piece);
  picture->add(nullptr);
  EXPECT_EQ(left->ref_count(), 2); // the caller's reference went over, none added
  ASSERT_EQ(picture->count(), 2u); // pieces without a bitmap are ignored
  const s_bitmap_piece* second = picture->piece(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->bitmap, right);
  EXPECT_EQ(second->x, 320);
  EXPECT_EQ(picture->piece(2), nullptr); // index == count
  EXPECT_EQ(picture->piece(~0u), nullptr);

  // Pieces stay where they are while more are added.
  const s_bitmap_piece* first = picture->piece(0);
  for (int i = 0; i < 100; ++i) {
    const s_bitmap_piece more{create_bitmap(), i, i};
    picture->add(&more);
  }
  EXPECT_EQ(picture->piece(0), first);

  picture->clear();
  EXPECT_EQ(picture->count(), 0u);
  EXPECT_EQ(left->ref_count(), 1);
  picture->add(&pieces[0]);
  left->add_ref();
  picture->release(); // the last release lets the tiles go too
  EXPECT_EQ(left->ref_count(), 1);
  EXPECT_EQ(right->ref_count(), 1);
  left->release();
  right->release();
}

TEST(graphics_objects, a_union_takes_all_tiles_of_another_in_one_step) {
  i_bitmap_union* shown = create_union_bitmap(64, 32);
  i_bitmap_union* aside = create_union_bitmap(64, 32);
  i_bitmap* tiles[] = {create_bitmap(), create_bitmap()};
  for (int i = 0; i < 2; ++i) {
    tiles[i]->add_ref(); // the test's own look
    const s_bitmap_piece piece{tiles[i], 32 * i, 0};
    aside->add(&piece);
  }
  shown->take_tiles(aside);
  EXPECT_EQ(aside->count(), 0u);
  ASSERT_EQ(shown->count(), 2u);
  EXPECT_EQ(shown->piece(1)->bitmap, tiles[1]);
  EXPECT_EQ(shown->piece(1)->x, 32);
  EXPECT_EQ(tiles[0]->ref_count(), 2); // moved, not shared
  shown->take_tiles(shown);            // itself and nothing change nothing
  shown->take_tiles(nullptr);
  EXPECT_EQ(shown->count(), 2u);
  aside->release();
  shown->release();
  for (i_bitmap* tile : tiles) {
    EXPECT_EQ(tile->ref_count(), 1);
    tile->release();
  }
}

TEST(graphics_objects, a_pixel_buffer_locks_only_rectangles_that_fit_its_memory) {
  i_pixel_buffer* pixels = create_pixel_buffer();
  ASSERT_NE(pixels, nullptr);
  int pitch = -1;
  const s_rect whole{0, 0, 8, 4};
  EXPECT_EQ(pixels->lock(&whole, &pitch), nullptr); // no memory yet

  ASSERT_TRUE(pixels->init(8, 4));
  EXPECT_EQ(pixels->width(), 8);
  EXPECT_EQ(pixels->height(), 4);
  const struct {
    s_rect rect;
    bool locks;
    int pitch;
  } rows[] = {
      {{0, 0, 8, 4}, true, 32},
      {{3, 2, 2, 2}, true, 8},   // rows packed at the start of the memory, placed by unlock
      {{6, 3, 16, 2}, true, 64}, // as many bytes as the memory holds
      {{0, 0, 8, 5}, false, 0},  // one row too many
      {{0, 0, 33, 1}, false, 0},
      {{0, 0, -1, 4}, false, 0},
      {{0, 0, 0x40000000, 0x40000000}, false, 0}, // no overflow in the size check
  };
  for (const auto& r : rows) {
    pitch = -1;
    void* memory = pixels->lock(&r.rect, &pitch);
    EXPECT_EQ(memory != nullptr, r.locks) << r.rect.width << "x" << r.rect.height;
    if (r.locks) {
      EXPECT_EQ(pitch, r.pitch);
    }
  }
  EXPECT_EQ(pixels->lock(nullptr, &pitch), nullptr);
  pixels->release_buffer();
  EXPECT_EQ(pixels->lock(&whole, &pitch), nullptr);
  EXPECT_FALSE(pixels->init(-1, 4));
  EXPECT_EQ(pixels->release(), 0);
}
