// Nine-piece image boxes: the pieces cut for each kind of box, the order
// they are drawn in, and the skin's reference.
#include <gmock/gmock.h>

#include "panelset/controls/s_image_box.h"
#include "panelset/tests/controls/probe_ctrl.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using s_graph::s_rect;
using testing::ElementsAre;

namespace {

// Pieces are numbered row by row: 0 to 2 on top, 3 to 5 in the middle, 6 to 8 at the bottom. For
// 100 x 40 with borders of 9, the middle is 100 - 18 = 82 wide and 40 - 18 = 22 high, and the
// bottom row starts at y = 40 - 9 = 31.
TEST(panelset_image_box, pieces_of_a_rectangle_for_each_kind_of_box) {
  struct s_case {
    e_box_rows rows;
    short left, right, top, bottom;
    s_rect rect;
    std::vector<std::pair<int, std::string>> pieces;
  };
  // In the tab case the bottom row starts at 78 + 22 - 23 = 77, above the rectangle's top, and its
  // middle is 80 - 16 = 64 wide.
  const s_case cases[] = {
      {box_all_rows,
       9,
       9,
       9,
       9,
       {0, 0, 100, 40},
       {{0, "0 0 9 9"},
        {1, "9 0 82 9"},
        {2, "91 0 9 9"},
        {3, "0 9 9 22"},
        {4, "9 9 82 22"},
        {5, "91 9 9 22"},
        {6, "0 31 9 9"},
        {7, "9 31 82 9"},
        {8, "91 31 9 9"}}},
      // A tab: the bottom row only, taller than the rectangle.
      {box_bottom_row,
       8,
       8,
       0,
       23,
       {5, 78, 80, 22},
       {{6, "5 77 8 23"}, {7, "13 77 64 23"}, {8, "77 77 8 23"}}},
      {box_top_row, 3, 5, 4, 0, {10, 20, 30, 40}, {{0, "10 20 3 4"}, {1, "13 20 22 4"}, {2, "35 20 5 4"}}},
      // Borders given left, right, top, bottom land where they belong.
      {box_all_rows, 1, 2, 3, 4, {0, 0, 10, 10}, {{0, "0 0 1 3"}, {4, "1 3 7 3"}, {8, "8 6 2 4"}}},
  };
  for (const s_case& c : cases) {
    s_image_box box(c.rows);
    // The source rectangle equals the destination, so each piece cut from the skin must match the
    // piece it is drawn to; a null bitmap is enough because cutting does not draw.
    box.set_skin(nullptr, c.left, c.right, c.top, c.bottom, &c.rect);
    box.set_dest(&c.rect);
    for (const auto& [piece, want] : c.pieces) {
      EXPECT_EQ(rect_text(box.dest(piece)), want) << "rows " << c.rows << " piece " << piece;
      // Source and destination are checked for every listed piece of every case.
      EXPECT_EQ(rect_text(box.source(piece)), want) << "rows " << c.rows << " piece " << piece;
    }
  }
}

// A 30 x 30 skin with borders of 10 is stretched to 60 x 90, so the middle pieces become 40 wide
// and 70 high. Every piece is drawn in opaque white, one call per piece, in the listed order.
TEST(panelset_image_box, draws_each_existing_piece_stretched_corners_first) {
  s_fake_bitmap skin(30, 30);
  s_recording_surface surface;
  surface.name(&skin, "skin");
  const s_rect source{0, 0, 30, 30}, dest{0, 0, 60, 90};

  s_image_box all;
  all.set_skin(&skin, 10, 10, 10, 10, &source);
  all.set_dest(&dest);
  all.draw(&surface);
  EXPECT_THAT(surface.lines(),
              ElementsAre("draw_bitmap(skin, rect 0 0 10 10, rect 0 0 10 10, rgba 255 255 255 255)",
                          "draw_bitmap(skin, rect 50 0 10 10, rect 20 0 10 10, rgba 255 255 255 255)",
                          "draw_bitmap(skin, rect 10 0 40 10, rect 10 0 10 10, rgba 255 255 255 255)",
                          "draw_bitmap(skin, rect 50 80 10 10, rect 20 20 10 10, rgba 255 255 255 255)",
                          "draw_bitmap(skin, rect 0 80 10 10, rect 0 20 10 10, rgba 255 255 255 255)",
                          "draw_bitmap(skin, rect 10 80 40 10, rect 10 20 10 10, rgba 255 255 255 255)",
                          "draw_bitmap(skin, rect 10 10 40 70, rect 10 10 10 10, rgba 255 255 255 255)",
                          "draw_bitmap(skin, rect 0 10 10 70, rect 0 10 10 10, rgba 255 255 255 255)",
                          "draw_bitmap(skin, rect 50 10 10 70, rect 20 10 10 10, rgba 255 255 255 255)"));

  // A one-row box draws its three pieces; the first one drawn tells which row was used: the
  // bottom-right corner for the bottom row, the top-left corner for the top row.
  for (const auto& [rows, drawn] :
       {std::pair{box_bottom_row, "rect 50 80 10 10"}, {box_top_row, "rect 0 0 10 10"}}) {
    s_image_box strip(rows);
    strip.set_skin(&skin, 10, 10, 10, 10, &source);
    strip.set_dest(&dest);
    // The recording is cleared before each strip, so the count and the first line belong to that
    // strip alone.
    surface.forget();
    strip.draw(&surface);
    ASSERT_EQ(surface.count(e_surface_op::draw_bitmap), 3u) << rows;
    EXPECT_THAT(surface.lines()[0], testing::HasSubstr(drawn)) << rows;
  }

  // No skin was ever set, so drawing makes no calls on the surface.
  s_image_box bare;
  bare.set_dest(&dest);
  surface.forget();
  bare.draw(&surface);
  EXPECT_EQ(surface.calls().size(), 0u) << "nothing without a bitmap";
}

// Each bitmap starts with one reference held by the test. Setting the same bitmap again takes no
// second reference; replacing it gives the old one back, and destroying the box gives back the
// current one.
TEST(panelset_image_box, holds_one_reference_to_its_bitmap) {
  auto* first = new s_fake_bitmap(8, 8);
  auto* second = new s_fake_bitmap(8, 8);
  {
    s_image_box box;
    box.set_skin(first, 1, 1, 1, 1, nullptr);
    box.set_skin(first, 1, 1, 1, 1, nullptr); // the same again
    EXPECT_EQ(first->ref_count(), 2);
    box.set_skin(second, 1, 1, 1, 1, nullptr);
    EXPECT_EQ(first->ref_count(), 1);
    EXPECT_EQ(second->ref_count(), 2);
  }
  EXPECT_EQ(second->ref_count(), 1);
  // These calls return the test's own references.
  first->release();
  second->release();
}

} // namespace
