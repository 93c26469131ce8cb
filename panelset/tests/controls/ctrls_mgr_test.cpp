// The docking manager as a control: splitter drags by the mouse through its
// parent with the cursor they show, the active child, children that leave,
// and the background under the children.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "panelset/controls/s_gui_ctrls_mgr.h"
#include "panelset/tests/controls/probe_ctrl.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using s_mgr = s_gui_ctrls_mgr<i_gui_ctrls_mgr>;

// Keeps every cursor the manager sets, in order, so tests check repeats as well as kinds.
class s_cursor_log final : public i_cursor_host {
public:
  void set_cursor(e_system_cursor cursor) override { seen.push_back(cursor); }
  std::vector<e_system_cursor> seen;
};

// A manager made by the factory at (100, 100) in a root container, as the
// application nests its second manager. Points are given in the manager's
// own coordinates and passed to the root as the host would.
class panelset_ctrls_mgr : public ::testing::Test {
protected:
  panelset_ctrls_mgr() {
    set_cursor_host(&cursors);
    root.set_size(800, 600);
    mgr->set_pos(100, 100);
    root.add_ctrl(mgr);
  }
  // Children leave the root first; then i_ref::release drops the factory's reference, naming the
  // reference's release rather than the control's, which clears pressed and focused.
  ~panelset_ctrls_mgr() override {
    set_cursor_host(nullptr);
    root.remove_all_ctrls();
    mgr->i_ref::release();
  }

  s_mgr& manager() { return *static_cast<s_mgr*>(mgr); }
  // Manager coordinates to the root's: the manager sits at (100, 100), so at(147, 50) is (247,
  // 150).
  static s_point at(int x, int y) { return {x + 100, y + 100}; }
  void move(int x, int y) {
    const s_point p = at(x, y);
    // The previous point goes along with each move, which the probes journal as "from".
    root.on_mouse_move(&p, &last);
    last = p;
  }
  void ldown(int x, int y) {
    const s_point p = at(x, y);
    root.on_lbutton_down(&p, mk_lbutton);
  }
  void lup(int x, int y) {
    const s_point p = at(x, y);
    root.on_lbutton_up(&p, 0);
  }

  // What reached the children but their sizes.
  s_journal input() const {
    s_journal seen;
    for (const std::string& line : journal)
      if (line.find(".size ") == std::string::npos)
        seen.push_back(line);
    return seen;
  }

  s_cursor_log cursors;
  s_journal journal;
  s_probe a{"a", journal};
  s_probe b{"b", journal};
  s_probe c{"c", journal};
  s_gui_container<i_gui_ctrl> root;
  // Created by the factory during member initialization, after root; the constructor body then
  // adds it to root, which takes the second reference.
  i_gui_ctrls_mgr* mgr = create_gui_ctrls_mgr();
  s_point last;
};

TEST_F(panelset_ctrls_mgr, dragging_a_row_bar_widens_one_row_and_narrows_the_next_within_both_minimums) {
  ASSERT_EQ(mgr->ref_count(), 2) << "the factory's and the root's";
  mgr->add_docked_ctrl(&a, dock_fill, 0, 0, false, 50, 0, dock_share, dock_share);
  mgr->add_docked_ctrl(&b, dock_fill, 1, 0, false, 40, 0, dock_share, dock_share);
  // Both rows get splitters, yet only one bar is built: none follows the last row.
  mgr->set_row_splitter(true, dock_fill, 0);
  mgr->set_row_splitter(true, dock_fill, 1);
  mgr->set_size(300, 100);
  // Each share row gets 150 of the 300; a's splitter leaves a 6-pixel bar, so a is 144 and b
  // starts at 150.
  ASSERT_EQ(a.get_width(), 144);
  ASSERT_EQ(b.get_rect()->x, 150);

  // Over the bar (144..150) the resize cursor shows and nothing is routed.
  last = at(140, 50);
  // last starts off the bar at 140 so the first move comes from outside it.
  move(147, 50);
  EXPECT_THAT(cursors.seen, ElementsAre(e_system_cursor::size_we));
  ldown(147, 50);
  EXPECT_TRUE(manager().is_dragging());
  EXPECT_THAT(input(), IsEmpty()) << "neither row saw the hover or the press";

  struct s_step {
    int x;
    int a_width;
    int b_x;
    int b_width;
  };
  // From 147 the bar moves 30 to 177: a grows to 174 and b, from 180, keeps 120. At 900 b keeps
  // 46, its minimum of 40 plus the 6 its own splitter asks, so a gets 300-46-6 = 248. At -400 a
  // stops at its minimum of 50.
  for (const s_step s : {s_step{177, 174, 180, 120}, // 30 to the right
                         s_step{900, 248, 254, 46},  // stops at b's minimum (and its bar)
                         s_step{-400, 50, 56, 244}}) // stops at a's minimum
  {
    root.reset_invalidated();
    move(s.x, 50);
    EXPECT_EQ(a.get_width(), s.a_width) << s.x;
    EXPECT_EQ(b.get_rect()->x, s.b_x) << s.x;
    EXPECT_EQ(b.get_width(), s.b_width) << s.x;
    EXPECT_TRUE(root.is_invalidated());
  }
  EXPECT_THAT(input(), IsEmpty());

  lup(-400, 50);
  EXPECT_FALSE(manager().is_dragging());
  // Only one more resize cursor is set between press and release however many moves there are,
  // then the arrow on release.
  EXPECT_THAT(cursors.seen,
              ElementsAre(e_system_cursor::size_we, e_system_cursor::size_we, e_system_cursor::arrow));
  ASSERT_EQ(manager().dock().row_bars().size(), 1u);
  EXPECT_EQ(manager().dock().row_bars()[0].rect.x, 50) << "rebuilt at its new place";

  // Away from the bars moves reach the children again, under the arrow.
  cursors.seen.clear();
  move(20, 30);
  EXPECT_THAT(cursors.seen, ElementsAre(e_system_cursor::arrow));
  EXPECT_THAT(input(), ElementsAre("a.move 20,30 from -400,50"));
}

TEST_F(panelset_ctrls_mgr, dragging_an_item_bar_resizes_the_item_above_it) {
  mgr->add_docked_ctrl(&a, dock_fill, 0, 0, true, 0, 0, dock_share, dock_share);
  mgr->add_docked_ctrl(&b, dock_fill, 0, 1, true, 0, 0, dock_share, dock_share);
  mgr->set_size(120, 200);
  // b's splitter bar takes the 6 pixels above b, 94..100 of the 200, so the hover at y 97 is on
  // it; dragging it 20 down gives a 114 and moves b to 120 with 80 left.
  ASSERT_EQ(a.get_height(), 94);
  last = at(50, 97);
  move(50, 97);
  ldown(50, 97);
  move(50, 117);
  lup(50, 117);
  EXPECT_THAT(cursors.seen,
              ElementsAre(e_system_cursor::size_ns, e_system_cursor::size_ns, e_system_cursor::arrow));
  EXPECT_EQ(a.get_height(), 114);
  EXPECT_EQ(b.get_rect()->y, 120);
  EXPECT_EQ(b.get_height(), 80);
}

TEST_F(panelset_ctrls_mgr, a_nested_manager_that_loses_the_capture_stops_dragging) {
  mgr->add_docked_ctrl(&a, dock_fill, 0, 0, false, 0, 0, dock_share, dock_share);
  mgr->add_docked_ctrl(&b, dock_fill, 1, 0, false, 0, 0, dock_share, dock_share);
  mgr->set_row_splitter(true, dock_fill, 1);
  mgr->set_size(300, 100);
  c.set_pos(500, 500);
  c.set_size(20, 20);
  root.add_ctrl(&c);
  const int a_width = a.get_width();
  last = at(148, 50);
  ldown(148, 50);
  ASSERT_TRUE(manager().is_dragging());
  const s_point elsewhere{510, 510};
  // (510, 510) in the root's coordinates lands on c at (500, 500), so the right press goes to
  // another child and the manager loses the drag.
  root.on_rbutton_down(&elsewhere, mk_rbutton);
  EXPECT_FALSE(manager().is_dragging());
  // The late release and move still reach the manager through the root but resize nothing.
  lup(150, 50);
  move(180, 50);
  EXPECT_EQ(a.get_width(), a_width) << "moves after the release resize nothing";
  root.remove_ctrl(&c);
}

TEST_F(panelset_ctrls_mgr, the_active_child_takes_releases_and_keys_without_being_pressed) {
  mgr->add_ctrl(&a);
  mgr->add_docked_ctrl(&b, dock_top, 0, 0, false, 0, 0, 0, 0);
  mgr->set_active_ctrl(&a);
  EXPECT_TRUE(a.is_active());
  EXPECT_FALSE(a.is_pressed());
  mgr->set_active_ctrl(&b);
  EXPECT_FALSE(a.is_active());
  const s_point p{5, 6};
  // Called on the manager directly, (5, 6) reaches the active b as -95,-94: the manager takes off
  // its own (100, 100) position, so its handlers take points in its parent's coordinates.
  mgr->on_lbutton_up(&p, 0);
  mgr->on_key_down(13);
  mgr->set_active_ctrl(&c); // not a child: nothing is captured
  // Key 14 reaches no one: b was deactivated and c is no child.
  mgr->on_key_down(14);
  EXPECT_THAT(input(), ElementsAre("a.activate", "a.deactivate", "b.activate", "b.lup -95,-94",
                                   "b.key_down 13", "b.deactivate"));
  EXPECT_EQ(manager().captured_ctrl(), nullptr);
}

TEST_F(panelset_ctrls_mgr, a_child_that_leaves_is_no_longer_docked_and_every_reference_goes_back) {
  mgr->add_docked_ctrl(&a, dock_left, 0, 0, false, 0, 0, dock_share, dock_share);
  mgr->add_docked_ctrl(&b, dock_left, 1, 0, false, 0, 0, dock_share, dock_share);
  mgr->add_docked_ctrl(&c, dock_left, 1, 0, false, 0, 0, dock_share, dock_share);
  mgr->set_dock_sizes(0, 0, 200, 0);
  mgr->set_size(200, 100);
  // Docking adds a reference on top of the test's own.
  EXPECT_EQ(a.ref_count(), 2);
  manager().remove_ctrl(&a);
  EXPECT_EQ(a.ref_count(), 1);
  // a had row 0 to itself, so removing it also removes that row; b and c share the row left.
  ASSERT_EQ(manager().dock().side(dock_left)->rows.size(), 1u) << "a's row went with it";
  mgr->update_layout();
  // With the left side 200 wide and one row left, b fills it after update_layout.
  EXPECT_EQ(b.get_width(), 200);

  mgr->remove_all_docked();
  EXPECT_EQ(manager().get_ctrls_count(), 0);
  EXPECT_TRUE(manager().dock().side(dock_left)->rows.empty());
  EXPECT_EQ(b.ref_count(), 1);
  EXPECT_EQ(c.ref_count(), 1);
}

TEST_F(panelset_ctrls_mgr, the_background_lies_under_the_children_tiled_or_stretched) {
  s_recording_surface surface;
  // The bitmap starts with the test's one reference; set_background adds a second, and setting
  // null gives it back.
  s_fake_bitmap* picture = new s_fake_bitmap(32, 16);
  surface.name(picture, "bg");
  a.name_on(surface);
  mgr->add_docked_ctrl(&a, dock_fill, 0, 0, false, 0, 0, dock_share, dock_share);
  mgr->set_size(200, 100);
  mgr->set_background(picture, 1);
  EXPECT_EQ(picture->ref_count(), 2);
  const std::initializer_list<e_surface_op> looks{e_surface_op::draw_tiled, e_surface_op::draw_bitmap};
  mgr->paint(&surface);
  // Mode 1 tiles the 32x16 picture over the manager's 200x100 before a's look and overlay; mode 0
  // stretches it with draw_bitmap.
  EXPECT_THAT(surface.lines(looks),
              ElementsAre("draw_tiled(bg, rect 0 0 200 100, rect 0 0 32 16, rgba 255 255 255 255)",
                          "draw_bitmap(a, null, null, null)", "draw_tiled(a, null, null, null)"));
  surface.forget();
  mgr->set_background(picture, 0);
  mgr->paint(&surface);
  EXPECT_EQ(surface.lines(looks).front(),
            "draw_bitmap(bg, rect 0 0 200 100, rect 0 0 32 16, rgba 255 255 255 255)");
  mgr->set_background(nullptr, 0);
  EXPECT_EQ(picture->ref_count(), 1);
  picture->release();
}

} // namespace
