// The docking arithmetic without input or drawing: how a side's width is
// shared among its rows, where the five sides go, windows smaller than what
// is asked for, moving items, bars, and layouts that allocate nothing.
#include <gmock/gmock.h>

#include <deque>
#include <string>
#include <vector>

#include "panelset/controls/s_dock_layout.h"
#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/tests/controls/probe_ctrl.h"
#include "tests/support/heap_count.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_core::s_test::rect_text;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

using s_plain = s_gui_ctrl<i_gui_ctrl>;

// Controls that a test docks; they live as long as the test.
class panelset_dock_layout : public ::testing::Test {
protected:
  s_plain* ctrl() { return &m_ctrls.emplace_back(); }
  // A control docked alone in a new row of the side, filling the row.
  s_plain* row(int side, int size, int minimum = 0, bool splitter = false, bool visible = true) {
    s_plain* c = ctrl();
    c->set_visible(visible);
    dock.add(c, side, 99, 0, false, minimum, 0, size, dock_share);
    const int index = int(dock.side(side)->rows.size()) - 1;
    dock.set_row_splitter(splitter, side, index);
    return c;
  }

  s_dock_layout dock;

private:
  std::deque<s_plain> m_ctrls;
};

TEST_F(panelset_dock_layout, a_sides_width_is_shared_by_fixed_minimum_and_share_sizes) {
  struct s_row {
    int size;
    int minimum;
    bool splitter;
    bool visible;
  };
  struct s_case {
    const char* what;
    int extent;
    std::vector<s_row> rows;
    std::vector<int> xs; // of the visible rows
    std::vector<int> widths;
  };
  const s_row share{-1, 0, false, true};
  const std::vector<s_case> cases = {
      {"two shares, a 2-pixel gap after the first", 200, {share, share}, {0, 100}, {98, 100}},
      {"fixed at its minimum, then a share", 600, {{210, 210, false, true}, share}, {0, 210}, {208, 390}},
      {"a splitter asks 6 more and leaves a 6-pixel bar",
       300,
       {{100, 0, true, true}, share},
       {0, 106},
       {100, 194}},
      {"size 0 takes the minimum",
       300,
       {{0, 50, false, true}, {0, 70, false, true}, share},
       {0, 50, 120},
       {48, 68, 180}},
      {"a share divides by every row, hidden ones too; the last takes up the rest",
       300,
       {share, {-1, 0, false, false}, share},
       {0, 100},
       {98, 200}},
      {"too large but its minimum fits: what is left",
       300,
       {{100, 0, false, true}, {250, 100, false, true}, {50, 0, false, true}},
       {0, 100, 300},
       {98, 198, 0}},
      {"its minimum does not fit: 0, and 0 for all after it",
       300,
       {{200, 0, false, true}, {150, 120, false, true}, {30, 0, false, true}},
       {0, 200, 200},
       {198, 0, 0}},
      {"the last grows to the end", 300, {{50, 0, false, true}, {60, 0, false, true}}, {0, 50}, {48, 250}},
      {"the last gets 0 when the side is below its minimum",
       300,
       {{10, 0, false, true}, {20, 400, false, true}},
       {0, 10},
       {8, 0}},
      {"no splitter allowance for the last row",
       300,
       {{50, 0, true, true}, {60, 0, true, true}},
       {0, 56},
       {50, 244}},
      {"a negative size counts as a huge unsigned one",
       300,
       {{-5, 40, false, true}, share},
       {0, 300},
       {298, 0}},
  };
  for (const s_case& c : cases) {
    dock.clear();
    std::vector<s_plain*> visible;
    for (const s_row& r : c.rows) {
      s_plain* p = row(dock_fill, r.size, r.minimum, r.splitter, r.visible);
      if (r.visible)
        visible.push_back(p);
    }
    dock.layout(c.extent, 40);
    std::vector<int> xs, widths;
    for (s_plain* p : visible) {
      xs.push_back(p->get_rect()->x);
      widths.push_back(p->get_width());
      EXPECT_EQ(p->get_height(), 40) << c.what;
    }
    EXPECT_THAT(xs, ElementsAreArray(c.xs)) << c.what;
    EXPECT_THAT(widths, ElementsAreArray(c.widths)) << c.what;
  }
}

TEST_F(panelset_dock_layout, items_stack_down_a_row_and_rows_line_up_across_a_side) {
  s_plain* a = ctrl();
  s_plain* b = ctrl();
  s_plain* c = ctrl();
  dock.add(a, dock_fill, 0, 0, false, 0, 0, 120, 30);
  dock.add(c, dock_fill, 0, 9, true, 0, 0, 0, dock_share);
  dock.add(b, dock_fill, 0, 1, false, 0, 0, 0, 40); // before c
  s_plain* d = ctrl();
  dock.add(d, dock_fill, 5, 0, false, 0, 0, dock_share, dock_share); // no row 5: a new row 1
  ASSERT_EQ(dock.side(dock_fill)->rows.size(), 2u);
  dock.layout(300, 200);
  EXPECT_EQ(rect_text(*a->get_rect()), "0 0 118 28");
  EXPECT_EQ(rect_text(*b->get_rect()), "0 30 118 38");
  EXPECT_EQ(rect_text(*c->get_rect()), "0 70 118 130");
  EXPECT_EQ(rect_text(*d->get_rect()), "120 0 180 200");
  // c's splitter: a bar in the 6 pixels above it, given to b.
  ASSERT_EQ(dock.item_bars().size(), 1u);
  const s_dock_bar& bar = dock.item_bars()[0];
  EXPECT_EQ(rect_text(bar.rect), "0 64 118 6");
  EXPECT_EQ(bar.row, 0);
  EXPECT_EQ(bar.item, 1);
  EXPECT_EQ(bar.size, 38);
  EXPECT_TRUE(dock.row_bars().empty()) << "no row has a splitter";
}

TEST_F(panelset_dock_layout, the_five_sides_top_and_bottom_across_the_others_between) {
  dock.set_dock_sizes(50, 40, 60, 70);
  s_plain* top = row(dock_top, dock_share);
  s_plain* bottom = row(dock_bottom, dock_share);
  s_plain* left = row(dock_left, dock_share);
  s_plain* right = row(dock_right, dock_share);
  s_plain* fill = row(dock_fill, dock_share);
  dock.layout(400, 300);
  EXPECT_EQ(rect_text(*top->get_rect()), "0 0 400 50");
  EXPECT_EQ(rect_text(*bottom->get_rect()), "0 260 400 40");
  EXPECT_EQ(rect_text(*left->get_rect()), "0 50 60 210");
  EXPECT_EQ(rect_text(*right->get_rect()), "330 50 70 210");
  EXPECT_EQ(rect_text(*fill->get_rect()), "60 50 270 210");

  // -1 keeps each side's size; the bottom side its last size given.
  dock.set_dock_sizes(-1, -1, -1, -1);
  dock.layout(400, 300);
  EXPECT_EQ(rect_text(*fill->get_rect()), "60 50 270 210");

  // A side whose controls are all hidden takes no space and keeps its place.
  top->set_visible(false);
  left->set_visible(false);
  dock.set_dock_sizes(50, 40, 60, 70);
  dock.layout(400, 300);
  EXPECT_EQ(rect_text(*top->get_rect()), "0 0 400 50") << "left where it was";
  EXPECT_EQ(rect_text(*right->get_rect()), "330 0 70 260");
  EXPECT_EQ(rect_text(*fill->get_rect()), "0 0 330 260");
}

TEST_F(panelset_dock_layout, a_top_size_past_the_height_is_halved_and_a_bottom_size_cut_to_what_is_left) {
  s_plain* top = row(dock_top, dock_share);
  s_plain* bottom = row(dock_bottom, dock_share);
  s_plain* fill = row(dock_fill, dock_share);
  dock.set_dock_sizes(400, 150, 0, 0);
  dock.layout(100, 300);
  EXPECT_EQ(rect_text(*top->get_rect()), "0 0 100 200");
  EXPECT_EQ(rect_text(*bottom->get_rect()), "0 200 100 100");
  EXPECT_EQ(rect_text(*fill->get_rect()), "0 200 100 0");
}

// A busy tree in windows far smaller than its dock sizes and minimums: every
// control keeps a size of zero or more and stays inside the window.
TEST_F(panelset_dock_layout, a_window_smaller_than_the_minimums_lays_out_what_fits_and_nothing_below_zero) {
  std::vector<s_plain*> all;
  for (const int side : {dock_top, dock_bottom, dock_left, dock_right, dock_fill})
    for (int r = 0; r < 2; ++r) {
      all.push_back(row(side, 0, 80, true));
      dock.add(all.emplace_back(ctrl()), side, r, 9, true, 0, 90, 0, dock_minimum);
      dock.add(all.emplace_back(ctrl()), side, r, 9, true, 0, 5, 0, dock_share);
    }
  dock.set_dock_sizes(500, 500, 500, 500);
  for (const int w : {0, 1, 4, 7, 13, 60, 250})
    for (const int h : {0, 3, 9, 130}) {
      dock.layout(w, h);
      for (s_plain* c : all) {
        const s_rect& r = *c->get_rect();
        ASSERT_GE(r.width, 0) << w << " x " << h;
        ASSERT_GE(r.height, 0) << w << " x " << h;
        ASSERT_GE(r.x, 0) << w << " x " << h;
        ASSERT_GE(r.y, 0) << w << " x " << h;
        ASSERT_LE(r.x + r.width, w) << w << " x " << h;
        ASSERT_LE(r.y + r.height, h) << w << " x " << h;
      }
    }
  // What fits is laid out: in a side 30 wide, of two rows at their minimum
  // of 20, the first keeps it and the second, which no longer fits, gets
  // nothing (as a fixed size that does not fit).
  dock.clear();
  s_plain* first = row(dock_fill, dock_minimum, 20);
  s_plain* second = row(dock_fill, dock_minimum, 20);
  dock.layout(30, 10);
  EXPECT_EQ(first->get_width(), 18);
  EXPECT_EQ(second->get_width(), 0);
}

TEST_F(panelset_dock_layout, moving_items_within_a_row_and_to_a_new_row) {
  struct s_case {
    int from;
    int to;
    std::vector<const char*> order;
  };
  for (const s_case& k : std::vector<s_case>{{2, 0, {"c", "a", "b"}},
                                             {0, 2, {"b", "a", "c"}},
                                             {0, 9, {"b", "c", "a"}},
                                             {1, 1, {"a", "b", "c"}},
                                             {-1, 0, {"a", "b", "c"}}}) {
    s_dock_layout moved;
    s_plain a, b, c;
    for (s_plain* p : {&a, &b, &c})
      moved.add(p, dock_left, 0, 9, false, 0, 0, 0, 0);
    moved.move(dock_left, 0, k.from, dock_left, 0, k.to);
    std::vector<const char*> order;
    for (const s_dock_item& item : moved.side(dock_left)->rows[0].items)
      order.push_back(item.ctrl == &a ? "a" : item.ctrl == &b ? "b" : "c");
    EXPECT_THAT(order, ElementsAreArray(k.order)) << k.from << " to " << k.to;
  }

  // To a row that does not exist: alone in a new row with the source row's
  // sizes; a source row left empty goes.
  s_plain x, y;
  dock.add(&x, dock_left, 0, 0, false, 33, 0, 120, 0);
  dock.add(&y, dock_right, 0, 0, false, 0, 0, 0, 0);
  dock.set_row_splitter(true, dock_left, 0);
  dock.move(dock_left, 0, 0, dock_right, 7, 0);
  EXPECT_TRUE(dock.side(dock_left)->rows.empty());
  const auto& rows = dock.side(dock_right)->rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].items[0].ctrl, &x);
  EXPECT_EQ(rows[1].size, 120);
  EXPECT_EQ(rows[1].minimum, 33);
  EXPECT_TRUE(rows[1].splitter);
  int r = -1, p = -1;
  EXPECT_TRUE(dock.find(dock_right, &x, &r, &p));
  EXPECT_EQ(r, 1);
  EXPECT_EQ(p, 0);
  EXPECT_FALSE(dock.find(dock_left, &x, &r, &p));
}

TEST_F(panelset_dock_layout, resizing_a_row_trades_width_with_the_next_within_both_minimums) {
  s_plain* first = row(dock_fill, dock_share, 50, true);
  s_plain* next = row(dock_fill, dock_share, 40, true);
  dock.layout(300, 100);
  ASSERT_EQ(dock.row_bars().size(), 1u);
  EXPECT_EQ(rect_text(dock.row_bars()[0].rect), "144 0 6 100");
  struct s_case {
    int size;
    int first;
    int next_x;
    int next;
  };
  for (const s_case& k : {s_case{174, 174, 180, 120}, s_case{900, 248, 254, 46}, s_case{-20, 50, 56, 244}}) {
    dock.set_row_size(k.size, dock_fill, 0);
    EXPECT_EQ(first->get_width(), k.first) << k.size;
    EXPECT_EQ(next->get_rect()->x, k.next_x) << k.size;
    EXPECT_EQ(next->get_width(), k.next) << k.size;
  }
  // Rows and items that do not exist are ignored.
  dock.set_row_size(10, dock_fill, 2);
  dock.set_item_size(10, dock_fill, 0, 1);
  dock.set_row_size(10, 7, 0);
  EXPECT_EQ(first->get_width(), 50);
}

TEST_F(panelset_dock_layout, rows_shared_at_once_ignore_the_sizes_they_had_and_stay_on_the_side) {
  s_plain* a = row(dock_fill, dock_share, 50, true);
  s_plain* b = row(dock_fill, dock_share, 120, true);
  s_plain* c = row(dock_fill, dock_share, 40, true);
  dock.layout(600, 100);
  // Dragged apart first, then narrowed: sizes one by one would trade with
  // those; at once, the rows shown share what is left after the bars between
  // them, below their minimums where need be (b's is 120), none falling off.
  dock.set_row_size(400, dock_fill, 0);
  dock.layout(300, 100);
  struct s_case {
    int width;
    bool b_shown;
    std::vector<int> widths; // a, b, c
  };
  for (const s_case& k :
       {s_case{600, true, {196, 196, 196}}, s_case{300, true, {96, 96, 96}}, s_case{200, true, {62, 62, 64}},
        s_case{300, false, {147, 0, 147}}, s_case{600, true, {196, 196, 196}}}) {
    b->set_visible(k.b_shown);
    if (!k.b_shown)
      b->set_size(0, 0);
    dock.layout(k.width, 100);
    dock.share_rows(dock_fill);
    EXPECT_EQ((std::vector<int>{a->get_width(), b->get_width(), c->get_width()}), k.widths) << k.width;
    EXPECT_EQ(c->get_rect()->x + c->get_width(), k.width) << "the last takes what is left";
  }
  dock.share_rows(7); // no such side
}

TEST_F(panelset_dock_layout, bars_only_between_visible_elements_that_have_a_size_and_a_splitter) {
  s_plain* a = row(dock_left, dock_share);
  s_plain* hidden = row(dock_left, dock_share, 0, true, false);
  s_plain* b = row(dock_left, dock_share, 0, true);
  s_plain* c = row(dock_left, dock_share, 0, false);
  dock.set_dock_sizes(0, 0, 300, 0);
  dock.layout(300, 50);
  ASSERT_EQ(dock.row_bars().size(), 1u);
  const s_dock_bar& bar = dock.row_bars()[0];
  EXPECT_EQ(bar.row, 0) << "given to the visible row in front of it";
  EXPECT_EQ(bar.size, a->get_width());
  EXPECT_EQ(bar.rect.x + bar.rect.width, b->get_rect()->x);
  EXPECT_EQ(dock.bar_at({bar.rect.x, 10}), &bar);
  EXPECT_EQ(dock.bar_at({c->get_rect()->x - 1, 10}), nullptr) << "c has no splitter";
  (void)hidden;

  // A side of hidden controls builds no bars.
  a->set_visible(false);
  b->set_visible(false);
  c->set_visible(false);
  dock.layout(300, 50);
  EXPECT_TRUE(dock.row_bars().empty());
}

TEST_F(panelset_dock_layout, laying_out_the_same_tree_again_allocates_nothing) {
  if (!s_core::s_test::heap_counted())
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
  for (const int side : {dock_top, dock_bottom, dock_left, dock_right, dock_fill})
    for (int r = 0; r < 3; ++r) {
      row(side, dock_share, 10, true);
      for (int i = 0; i < 3; ++i)
        dock.add(ctrl(), side, r, 9, true, 0, 5, 0, dock_share);
    }
  dock.set_dock_sizes(100, 100, 150, 150);
  dock.layout(800, 600);
  const uint64_t before = s_core::s_test::heap_allocations();
  dock.layout(800, 600);
  dock.layout(640, 480);
  dock.set_row_size(60, dock_left, 0);
  dock.set_item_size(30, dock_fill, 1, 0);
  dock.update_splitters();
  EXPECT_EQ(s_core::s_test::heap_allocations(), before);
}

} // namespace
