// What a frame repaints: rectangles cut to the window and joined where they
// meet, the whole window past a handful or most of its area; and the
// requests a control tree gives its root.
#include <gtest/gtest.h>

#include "panelset/controls/paint_area.h"
#include "panelset/controls/s_dirty_region.h"
#include "panelset/controls/s_gui_container.h"
#include "tests/support/recording_surface.h"

namespace s_core::s_gui {
namespace {

using s_graph::s_rect;

// Field-by-field equality of two rectangles for the checks below.
bool same(const s_rect& a, const s_rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(panelset_dirty_region, rectangles_are_cut_to_the_window_and_joined_where_they_meet) {
  struct s_case {
    const char* what;
    std::vector<s_rect> added;
    std::vector<s_rect> expected;
  };
  // In "a third joining two" the first two lie apart, but the third spans x 5..35 and meets both,
  // so all three join into their bounding box 0,0,40,10. In the 200x100 window, {-5,-5,10,10}
  // keeps 0,0,5,5 and {195,95,20,20} keeps 195,95,5,5.
  const s_case cases[] = {
      {"apart", {{0, 0, 10, 10}, {50, 50, 10, 10}}, {{0, 0, 10, 10}, {50, 50, 10, 10}}},
      {"sharing an edge", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}},
      {"a third joining two", {{0, 0, 10, 10}, {30, 0, 10, 10}, {5, 0, 30, 5}}, {{0, 0, 40, 10}}},
      {"over the edges", {{-5, -5, 10, 10}, {195, 95, 20, 20}}, {{0, 0, 5, 5}, {195, 95, 5, 5}}},
      {"outside or empty", {{300, 0, 10, 10}, {5, 5, 0, 10}}, {}},
  };
  for (const s_case& c : cases) {
    s_dirty_region region;
    // reset sets the window's size and empties the region, so each case starts from nothing.
    region.reset(200, 100);
    for (const s_rect& r : c.added)
      region.add(r);
    // None of these cases covers enough to turn into a whole frame.
    ASSERT_FALSE(region.all()) << c.what;
    const auto& rects = region.rects();
    ASSERT_EQ(rects.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < rects.size(); ++i)
      EXPECT_TRUE(same(rects[i], c.expected[i])) << c.what << " #" << i;
  }
}

TEST(panelset_dirty_region, many_pieces_or_most_of_the_window_make_a_whole_frame) {
  s_dirty_region region;
  region.reset(200, 100);
  // One piece past max_rects turns the region into a single whole-window rectangle.
  for (int i = 0; i <= int(s_dirty_region::max_rects); ++i)
    region.add({i * 20, 0, 5, 5});
  EXPECT_TRUE(region.all());
  ASSERT_EQ(region.rects().size(), 1u);
  EXPECT_TRUE(same(region.rects()[0], {0, 0, 200, 100}));

  region.reset(200, 100);
  // The window is 20000 pixels: 200x80 is 16000, four fifths; adding 200x11 brings 18200.
  region.add({0, 0, 200, 80});
  EXPECT_FALSE(region.all()) << "four fifths of the window are still drawn in part";
  region.add({0, 80, 200, 11});
  EXPECT_TRUE(region.all()) << "more than nine tenths of the window";
  region.reset(200, 100);
  EXPECT_TRUE(region.empty());
}

TEST(panelset_dirty_region, a_control_asks_for_its_place_in_the_window_and_the_root_for_all) {
  s_gui_container<i_gui_ctrl> root, panel;
  s_gui_ctrl<i_gui_ctrl> leaf;
  root.set_size(300, 200);
  panel.set_pos(40, 30);
  panel.set_size(100, 100);
  leaf.set_pos(5, 6);
  leaf.set_size(10, 20);
  root.add_ctrl(&panel);
  panel.add_ctrl(&leaf);
  s_dirty_region region;
  region.reset(300, 200);
  // Drains whatever building the tree asked for, so the checks start from nothing.
  root.take_dirty(&region);

  region.reset(300, 200);
  leaf.invalidate();
  EXPECT_TRUE(root.is_invalidated());
  root.take_dirty(&region);
  EXPECT_FALSE(root.is_invalidated());
  ASSERT_EQ(region.rects().size(), 1u);
  // leaf's window rectangle: panel's (40, 30) plus leaf's (5, 6) gives (45, 36), with leaf's own
  // 10x20.
  EXPECT_TRUE(same(region.rects()[0], {45, 36, 10, 20}));

  region.reset(300, 200);
  leaf.set_visible(false);
  // The second hide changes nothing, so it adds no rectangle.
  leaf.set_visible(false);
  root.take_dirty(&region);
  ASSERT_EQ(region.rects().size(), 1u) << "hidden once: its place, once";
  EXPECT_TRUE(same(region.rects()[0], {45, 36, 10, 20}));

  region.reset(300, 200);
  // A request made by the root itself covers the whole window.
  root.invalidate();
  root.take_dirty(&region);
  EXPECT_TRUE(region.all());
  // Children are detached, innermost first, before the locals are destroyed.
  panel.remove_all_ctrls();
  root.remove_all_ctrls();
}

// A pass of a partial frame paints only controls near its rectangle (every
// drawing elsewhere would be cut away); a whole frame paints all.
TEST(panelset_paint_area, a_pass_leaves_out_controls_wholly_outside_it) {
  // Counts draw calls to tell which controls a pass painted.
  struct s_counted : s_gui_ctrl<i_gui_ctrl> {
    int draws = 0;
    void draw(s_graph::i_double_buffer*) override { ++draws; }
  };
  s_gui_container<i_gui_ctrl> root, panel;
  s_counted near_edge, far_away, inside;
  root.set_size(300, 200);
  panel.set_pos(100, 100);
  panel.set_size(200, 100);
  inside.set_pos(0, 0);
  inside.set_size(20, 20);     // at 100,100 in the window
  near_edge.set_pos(-35, -35); // ends 5 pixels from the pass, within what may overdraw
  near_edge.set_size(30, 30);
  far_away.set_pos(150, 50);
  // far_away is at (250, 150) in the window, outside the pass 0..110; inside covers 100..120 and
  // overlaps it; near_edge covers 65..95, inside the pass though before its panel's area at 100.
  far_away.set_size(20, 20);
  root.add_ctrl(&panel);
  panel.add_ctrl(&inside);
  panel.add_ctrl(&near_edge);
  panel.add_ctrl(&far_away);
  s_test::s_recording_surface surface;

  const s_rect pass{0, 0, 110, 110};
  // The pass is set for this paint only; clearing it makes the paint below a whole frame.
  set_paint_area(&pass);
  root.paint(&surface);
  set_paint_area(nullptr);
  EXPECT_EQ(inside.draws, 1);
  EXPECT_EQ(near_edge.draws, 1);
  EXPECT_EQ(far_away.draws, 0);

  root.paint(&surface);
  EXPECT_EQ(far_away.draws, 1) << "a whole frame paints every control";
  panel.remove_all_ctrls();
  root.remove_all_ctrls();
}

} // namespace
} // namespace s_core::s_gui
