// Containers: the order of children, hit tests, capture across a press, a
// far move and the release, modal precedence, keys, ticks and who holds
// which reference.
#include <gmock/gmock.h>

#include "panelset/tests/controls/probe_ctrl.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A root container at (100, 100), 200 x 100, with children A at (10, 10)
// and B at (30, 20), both 40 x 30, so that they overlap in (30..50, 20..40).
// Points are given in the root's parent's coordinates, as the host passes
// them: (p + 100) for a point p inside the root.
class panelset_container : public ::testing::Test {
protected:
  panelset_container() {
    root.set_pos(100, 100);
    root.set_size(200, 100);
    a.set_pos(10, 10);
    a.set_size(40, 30);
    b.set_pos(30, 20);
    b.set_size(40, 30);
    for (auto* p : {&a, &b, &c, &modal})
      p->name_on(surface);
    journal.clear();
  }

  static s_point at(int x, int y) { return {x + 100, y + 100}; }
  bool move(s_point to, s_point from) {
    const s_point p = at(to.x, to.y), q = at(from.x, from.y);
    return root.on_mouse_move(&p, &q);
  }
  bool ldown(int x, int y) {
    const s_point p = at(x, y);
    return root.on_lbutton_down(&p, mk_lbutton);
  }
  bool lup(int x, int y) {
    const s_point p = at(x, y);
    return root.on_lbutton_up(&p, 0);
  }
  std::vector<i_gui_ctrl*> order() const { return root.ctrls(); }

  s_journal journal;
  s_probe a{"a", journal};
  s_probe b{"b", journal};
  s_probe c{"c", journal};
  s_probe modal{"modal", journal};
  s_gui_container<i_gui_ctrl> root;
  s_recording_surface surface;
};

TEST_F(panelset_container, topmost_children_stay_after_all_others_and_a_child_is_added_once) {
  a.set_topmost(true);
  root.add_ctrl(&a);
  root.add_ctrl(&b);
  EXPECT_THAT(order(), ElementsAre(&b, &a));
  root.add_ctrl(&c);
  EXPECT_THAT(order(), ElementsAre(&b, &c, &a));
  root.add_ctrl(&b);
  EXPECT_EQ(root.get_ctrls_count(), 3);
  EXPECT_EQ(b.ref_count(), 2) << "one reference per child, not per add";
  EXPECT_EQ(b.get_parent(), &root);
  // Becoming topmost later keeps the place.
  b.set_topmost(true);
  EXPECT_THAT(order(), ElementsAre(&b, &c, &a));
  EXPECT_TRUE(root.is_contains(&c));
  root.remove_ctrl(&c);
  EXPECT_FALSE(root.is_contains(&c));
  EXPECT_THAT(order(), ElementsAre(&b, &a));
}

TEST_F(panelset_container, overlapping_children_the_later_takes_the_press_and_both_see_the_move) {
  root.add_ctrl(&a);
  root.add_ctrl(&b);
  EXPECT_FALSE(move({40, 30}, {40, 30})) << "a move by position reports false";
  EXPECT_TRUE(ldown(40, 30));
  EXPECT_THAT(journal, ElementsAre("b.move 40,30 from 40,30", "a.move 40,30 from 40,30", "b.activate",
                                   "b.ldown 40,30"));
  EXPECT_EQ(root.captured_ctrl(), &b);
  EXPECT_TRUE(b.is_pressed() && b.is_focused() && b.is_active());
  EXPECT_FALSE(a.is_active());
}

TEST_F(panelset_container, hit_edges_are_inclusive_and_either_point_of_a_move_counts) {
  root.add_ctrl(&a);
  struct s_case {
    s_point pt;
    bool hit;
  };
  for (const s_case k :
       {s_case{{10, 10}, true}, {{50, 40}, true}, {{51, 40}, false}, {{50, 41}, false}, {{9, 20}, false}}) {
    journal.clear();
    root.reset_capture();
    EXPECT_EQ(ldown(k.pt.x, k.pt.y), k.hit) << k.pt.x << "," << k.pt.y;
    EXPECT_EQ(root.captured_ctrl(), k.hit ? &a : nullptr);
  }
  journal.clear();
  move({150, 90}, {50, 40}); // leaving: only the previous point is inside
  EXPECT_THAT(journal, ElementsAre("a.move 150,90 from 50,40"));
}

TEST_F(panelset_container, hidden_disabled_and_held_children_are_passed_over) {
  root.add_ctrl(&a);
  root.add_ctrl(&b);
  b.set_visible(false);
  journal.clear();
  move({40, 30}, {40, 30});
  EXPECT_TRUE(ldown(40, 30));
  EXPECT_EQ(root.captured_ctrl(), &a) << "b is hidden";
  b.set_visible(true);
  b.disable();
  EXPECT_TRUE(ldown(40, 30));
  EXPECT_EQ(root.captured_ctrl(), &a) << "b is disabled";
  EXPECT_THAT(journal, ElementsAre("a.move 40,30 from 40,30", "a.activate", "a.ldown 40,30", "b.visible true",
                                   "a.activate", "a.ldown 40,30"));
  // An active pressed child that is not the captured one gets no move by position.
  b.enable();
  root.reset_capture();
  b.activate();
  b.press();
  journal.clear();
  move({40, 30}, {40, 30});
  EXPECT_THAT(journal, ElementsAre("a.move 40,30 from 40,30"));
}

TEST_F(panelset_container, a_press_keeps_the_capture_through_a_far_move_until_the_release) {
  root.add_ctrl(&a);
  root.add_ctrl(&b);
  root.press(); // the press that reaches a child releases the container itself
  EXPECT_TRUE(ldown(15, 15));
  EXPECT_FALSE(root.is_pressed());
  EXPECT_TRUE(move({500, -300}, {15, 15})) << "a move to the captured child is taken";
  EXPECT_TRUE(lup(500, -300));
  EXPECT_THAT(journal,
              ElementsAre("a.activate", "a.ldown 15,15", "a.move 500,-300 from 15,15", "a.lup 500,-300"));
  // Still captured and active, no longer pressed: moves go by position again.
  EXPECT_EQ(root.captured_ctrl(), &a);
  EXPECT_TRUE(a.is_active());
  EXPECT_FALSE(a.is_pressed());
  journal.clear();
  EXPECT_FALSE(move({40, 30}, {40, 30}));
  EXPECT_THAT(journal, ElementsAre("b.move 40,30 from 40,30", "a.move 40,30 from 40,30"));
  // A release goes to the captured child wherever it happens.
  journal.clear();
  EXPECT_TRUE(lup(190, 90));
  EXPECT_THAT(journal, ElementsAre("a.lup 190,90"));
}

TEST_F(panelset_container, a_press_elsewhere_lets_the_old_capture_go) {
  root.add_ctrl(&a);
  root.add_ctrl(&b);
  ldown(15, 15);
  journal.clear();
  EXPECT_TRUE(ldown(65, 45));
  EXPECT_THAT(journal, ElementsAre("a.deactivate", "b.activate", "b.ldown 65,45"));
  EXPECT_FALSE(a.is_pressed() || a.is_focused() || a.is_active());
  journal.clear();
  EXPECT_FALSE(ldown(150, 80)) << "outside every child";
  EXPECT_THAT(journal, ElementsAre("b.deactivate"));
  EXPECT_EQ(root.captured_ctrl(), nullptr);
  EXPECT_FALSE(lup(150, 80)) << "nothing captured";
}

TEST_F(panelset_container, the_wheel_and_the_right_button_capture_as_a_left_press_does) {
  root.add_ctrl(&a);
  root.add_ctrl(&b);
  const s_point p = at(15, 15), q = at(65, 45);
  EXPECT_TRUE(root.on_mouse_wheel(&p, -wheel_notch, mk_shift));
  EXPECT_TRUE(a.is_pressed() && a.is_active());
  EXPECT_TRUE(root.on_rbutton_down(&q, mk_rbutton));
  EXPECT_TRUE(root.on_rbutton_up(&q, 0));
  EXPECT_THAT(journal, ElementsAre("a.activate", "a.wheel 15,15 -120", "a.deactivate", "b.activate",
                                   "b.rdown 65,45", "b.rup 65,45"));
  // What the child answers is passed on, but the release is always taken.
  b.result = false;
  EXPECT_FALSE(root.on_rbutton_down(&q, 0));
  EXPECT_TRUE(root.on_rbutton_up(&q, 0));
}

TEST_F(panelset_container, a_visible_modal_child_takes_all_input_and_is_painted_above_all) {
  root.add_ctrl(&a);
  a.set_topmost(true);
  modal.set_size(10, 10);
  modal.set_visible(false);
  root.set_modal_ctrl(&modal); // shows it
  EXPECT_TRUE(modal.is_visible());
  journal.clear();
  modal.result = false;
  EXPECT_FALSE(ldown(15, 15));
  EXPECT_FALSE(lup(15, 15));
  EXPECT_FALSE(move({15, 15}, {15, 15}));
  root.on_key_down(13);
  EXPECT_THAT(journal, ElementsAre("modal.ldown 15,15", "modal.lup 15,15", "modal.move 15,15 from 15,15",
                                   "modal.key_down 13"));
  EXPECT_EQ(root.captured_ctrl(), nullptr);
  root.paint(&surface);
  EXPECT_THAT(surface.lines({e_surface_op::draw_bitmap}),
              ElementsAre("draw_bitmap(a, null, null, null)", "draw_bitmap(modal, null, null, null)"));

  // Hidden, it is passed over.
  modal.set_visible(false);
  journal.clear();
  surface.forget();
  EXPECT_TRUE(ldown(15, 15));
  root.on_key_up(7);
  root.paint(&surface);
  EXPECT_THAT(journal, ElementsAre("a.activate", "a.ldown 15,15", "a.key_up 7"));
  EXPECT_THAT(surface.lines({e_surface_op::draw_bitmap}), ElementsAre("draw_bitmap(a, null, null, null)"));
  root.reset_modal_ctrl();
  EXPECT_EQ(root.modal_ctrl(), nullptr);
}

TEST_F(panelset_container, keys_go_to_the_captured_child_or_nowhere) {
  root.add_ctrl(&a);
  root.on_key_down(1);
  EXPECT_THAT(journal, IsEmpty());
  ldown(15, 15);
  root.on_key_down(2);
  root.reset_capture();
  root.on_key_up(3);
  EXPECT_THAT(journal, ElementsAre("a.activate", "a.ldown 15,15", "a.key_down 2", "a.deactivate"));
}

TEST_F(panelset_container, a_tick_reaches_the_container_then_its_children_in_order) {
  s_probe_container outer{"outer", journal};
  s_probe_container inner{"inner", journal};
  outer.add_ctrl(&inner);
  inner.add_ctrl(&a);
  outer.add_ctrl(&b);
  outer.tick(1000);
  EXPECT_THAT(journal, ElementsAre("outer.tick 1000", "inner.tick 1000", "a.tick 1000", "b.tick 1000"));
  outer.remove_all_ctrls();
}

// Ownership -------------------------------------------------------------------

TEST_F(panelset_container, a_container_holds_one_reference_per_child_and_lets_it_go_once) {
  auto* child = new s_probe("child", journal);
  auto* other = new s_probe("other", journal);
  {
    s_gui_container<i_gui_ctrl> box;
    box.add_ctrl(child);
    box.add_ctrl(other);
    box.set_modal_ctrl(other);
    EXPECT_EQ(child->ref_count(), 2);
    EXPECT_EQ(other->ref_count(), 3);
    box.remove_ctrl(other);
    EXPECT_EQ(other->ref_count(), 2) << "the modal control is held apart from the children";
    EXPECT_EQ(other->get_parent(), nullptr);
    box.remove_ctrl(other);
    EXPECT_EQ(other->ref_count(), 2);
    // The creator may let go while the control is a child.
    child->i_ref::release();
    EXPECT_EQ(child->ref_count(), 1);
  }
  // The container's end released the child (ended: ASan would see a leak
  // otherwise) and the modal control once.
  EXPECT_EQ(other->ref_count(), 1);
  other->i_ref::release();
}

TEST_F(panelset_container, removing_the_captured_child_forgets_the_capture) {
  root.add_ctrl(&a);
  root.add_ctrl(&b);
  ldown(15, 15);
  root.remove_ctrl(&a);
  EXPECT_EQ(root.captured_ctrl(), nullptr);
  ldown(65, 45);
  root.remove_all_ctrls();
  EXPECT_EQ(root.captured_ctrl(), nullptr);
  EXPECT_EQ(root.get_ctrls_count(), 0);
  EXPECT_EQ(b.ref_count(), 1);
  EXPECT_EQ(b.get_parent(), nullptr);
}

TEST_F(panelset_container, a_child_that_removes_itself_while_handling_a_press_survives_the_call) {
  auto* child = new s_probe("child", journal);
  child->set_size(10, 10);
  root.add_ctrl(child);
  child->i_ref::release(); // the container holds the only reference
  child->on_input = [this, child] { root.remove_ctrl(child); };
  EXPECT_TRUE(ldown(5, 5)); // ASan reports a use after free if the child went mid-call
  EXPECT_EQ(root.get_ctrls_count(), 0);
  EXPECT_EQ(root.captured_ctrl(), nullptr);
  EXPECT_FALSE(lup(5, 5));
}

} // namespace
