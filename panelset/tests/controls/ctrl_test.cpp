// The control base: painting order and what stops it, the redraw request
// climbing to the root, coordinates through the tree, flags and hooks.
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "panelset/controls/redraw_waker.h"
#include "panelset/tests/controls/probe_ctrl.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Each test gets two leaf probes and a container root that write their hook calls to one journal,
// with their names registered on one recording surface so its lines say which control drew, as in
// draw_bitmap(a, ...).
class panelset_ctrl : public ::testing::Test {
protected:
  panelset_ctrl() {
    for (auto* p : {&a, &b})
      p->name_on(surface);
    root.name_on(surface);
  }

  s_journal journal;
  s_probe a{"a", journal};
  s_probe b{"b", journal};
  s_probe_container root{"root", journal};
  s_recording_surface surface;
};

// Translations nest: a is drawn after translate(3, 4) inside root's translate(10, 20), not at (13,
// 24). Each control's look comes before its children and its tiled overlay after them, each inside
// its own push and pop.
TEST_F(panelset_ctrl, a_sized_visible_tree_paints_look_children_then_overlay_each_translated) {
  root.set_pos(10, 20);
  root.set_size(100, 50);
  a.set_pos(3, 4);
  a.set_size(10, 10);
  root.add_ctrl(&a);
  root.paint(&surface);
  EXPECT_THAT(surface.lines(),
              ElementsAre("push_matrix()", "translate(10, 20)", "draw_bitmap(root, null, null, null)",
                          "push_matrix()", "translate(3, 4)", "draw_bitmap(a, null, null, null)",
                          "draw_tiled(a, null, null, null)", "pop_matrix()",
                          "draw_tiled(root, null, null, null)", "pop_matrix()"));
}

// a has a size of its own, so its empty output shows that a parent that stops also stops its
// children; forget clears the surface between cases.
TEST_F(panelset_ctrl, invisible_or_sizeless_controls_paint_nothing_not_even_their_children) {
  a.set_size(10, 10);
  root.add_ctrl(&a);
  struct s_case {
    int width, height;
    bool visible;
  };
  for (const s_case c : {s_case{0, 50, true}, {100, 0, true}, {0, 0, true}, {100, 50, false}}) {
    root.set_size(c.width, c.height);
    root.set_visible(c.visible);
    surface.forget();
    root.paint(&surface);
    EXPECT_THAT(surface.lines(), IsEmpty()) << c.width << "x" << c.height << " visible " << c.visible;
  }
}

TEST_F(panelset_ctrl, a_redraw_request_from_deep_in_the_tree_sets_only_the_roots_flag) {
  s_probe_container middle{"middle", journal};
  root.add_ctrl(&middle);
  middle.add_ctrl(&a);
  a.invalidate();
  EXPECT_TRUE(root.is_invalidated());
  EXPECT_FALSE(middle.is_invalidated());
  EXPECT_FALSE(a.is_invalidated());
  root.reset_invalidated();
  EXPECT_FALSE(root.is_invalidated());
  // Outside any tree a control keeps its own request.
  b.invalidate();
  EXPECT_TRUE(b.is_invalidated());
  // Detaches the test-local middle before it goes out of scope while the fixture's root lives on.
  root.remove_all_ctrls();
}

// The host's drawing tick sleeps until it is woken: the root wakes it when
// its request is first set, once until the request is taken.
namespace {
// Atomic because the waker also runs on the second thread started below.
std::atomic<int> g_wakes{0};
} // namespace

TEST_F(panelset_ctrl, a_new_redraw_request_of_the_root_wakes_the_host_once) {
  // The waker is set process-wide; the counter is zeroed after it is set, and the waker is set
  // back to null further down so later requests call nothing.
  set_redraw_waker([] { g_wakes.fetch_add(1); });
  g_wakes = 0;
  s_probe_container middle{"middle", journal};
  root.add_ctrl(&middle);
  middle.add_ctrl(&a);
  a.invalidate();
  EXPECT_EQ(g_wakes, 1);
  // middle and root ask again while the root's request is still set, so neither wakes the host.
  middle.invalidate();
  root.invalidate();
  EXPECT_EQ(g_wakes, 1) << "already asked";
  root.reset_invalidated();
  // join makes the wake from the other thread finish before the count is read.
  std::thread([&] { a.invalidate(); }).join();
  EXPECT_EQ(g_wakes, 2) << "from another thread too";
  set_redraw_waker(nullptr);
  root.reset_invalidated();
  a.invalidate();
  EXPECT_EQ(g_wakes, 2) << "nobody to wake";
  root.remove_all_ctrls();
}

TEST_F(panelset_ctrl, points_convert_through_every_level_of_the_tree) {
  s_probe_container middle{"middle", journal};
  root.set_pos(100, 200);
  middle.set_pos(10, 20);
  a.set_pos(1, 2);
  root.add_ctrl(&middle);
  middle.add_ctrl(&a);
  s_point p{5, 5};
  // to_screen adds every offset up the tree: 5+1+10+100 = 116 and 5+2+20+200 = 227; both calls
  // return the pointer they were given.
  EXPECT_EQ(a.to_screen(&p), &p);
  EXPECT_EQ(p.x, 116);
  EXPECT_EQ(p.y, 227);
  s_point q{5, 5};
  // to_client here takes off only a's own offset: 5-1 = 4 and 5-2 = 3.
  EXPECT_EQ(a.to_client(&q), &q);
  EXPECT_EQ(q.x, 4);
  EXPECT_EQ(q.y, 3);
  root.remove_all_ctrls();
}

TEST_F(panelset_ctrl, starts_visible_enabled_and_unsized_with_every_other_flag_clear) {
  EXPECT_TRUE(a.is_visible());
  EXPECT_TRUE(a.is_enabled());
  EXPECT_FALSE(a.has_size());
  for (const bool flag :
       {a.is_topmost(), a.is_pressed(), a.is_focused(), a.is_active(), a.is_marked(), a.is_invalidated()})
    EXPECT_FALSE(flag);
  EXPECT_EQ(a.get_parent(), nullptr);
  EXPECT_EQ(a.ref_count(), 1);
  const s_rect* r = a.get_rect();
  // An OR of the four fields is zero only when each field is zero.
  EXPECT_EQ(r->x | r->y | r->width | r->height, 0);
}

TEST_F(panelset_ctrl, press_and_release_pair_the_pressed_and_focused_flags) {
  a.press();
  EXPECT_TRUE(a.is_pressed());
  EXPECT_TRUE(a.is_focused());
  a.reset_focused();
  EXPECT_TRUE(a.is_pressed());
  EXPECT_FALSE(a.is_focused());
  a.set_focused();
  // Focus is set again so that release is seen to clear both flags.
  a.release();
  EXPECT_FALSE(a.is_pressed());
  EXPECT_FALSE(a.is_focused());
  EXPECT_EQ(a.ref_count(), 1) << "a control's release is not a reference's";
}

TEST_F(panelset_ctrl, hooks_follow_every_setter_even_when_nothing_changes) {
  a.set_visible(false);
  a.set_visible(false);
  a.set_size(0, 0);
  a.activate();
  a.deactivate();
  a.tick(1000);
  EXPECT_THAT(journal, ElementsAre("a.visible false", "a.visible false", "a.size 0x0", "a.activate",
                                   "a.deactivate", "a.tick 1000"));
  EXPECT_FALSE(a.is_active());
  // a has no parent, so its request stays on a and root never hears of it.
  EXPECT_FALSE(root.is_invalidated());
  // Hiding is the one change here: it asks for the control's area.
  EXPECT_TRUE(a.is_invalidated());
  // After the reset, setters that repeat the current values still journal but leave the flag
  // clear.
  a.reset_invalidated();
  a.set_visible(false);
  a.set_size(0, 0);
  EXPECT_FALSE(a.is_invalidated()) << "a setter that changes nothing asks for no redraw";
}

TEST_F(panelset_ctrl, input_is_taken_and_ignored_by_default) {
  // A bare control with no hooks: every mouse handler reports the input taken, and a left press
  // leaves it unpressed.
  s_gui_ctrl<i_gui_ctrl> plain;
  const s_point p{1, 1};
  EXPECT_TRUE(plain.on_mouse_move(&p, &p));
  EXPECT_TRUE(plain.on_lbutton_down(&p, 0));
  EXPECT_TRUE(plain.on_lbutton_up(&p, 0));
  EXPECT_TRUE(plain.on_rbutton_down(&p, 0));
  EXPECT_TRUE(plain.on_rbutton_up(&p, 0));
  EXPECT_TRUE(plain.on_mouse_wheel(&p, wheel_notch, mk_shift));
  EXPECT_FALSE(plain.is_pressed());
}

} // namespace
