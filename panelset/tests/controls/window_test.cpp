// Windows: the client area's place with and without the caption band,
// children living in the client area, the frame skin and its references.
#include <gmock/gmock.h>

#include "panelset/controls/s_gui_window.h"
#include "panelset/tests/controls/probe_ctrl.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using testing::ElementsAre;

namespace {

// Exposes the caption flag and the two stored text colours so the tests can set and read them
// directly.
class s_test_window : public s_gui_window<i_gui_window> {
public:
  void set_caption(bool caption) { m_caption = caption; }
  const tpl_s_color<uint8_t>& text_color(int index) const { return m_text_colors[index]; }
};

class panelset_window : public ::testing::Test {
protected:
  s_journal journal;
  s_probe a{"a", journal};
  s_test_window window;
  s_recording_surface surface;
};

// Without a caption the client area loses a 1-pixel border on each side. With one it starts at y
// 21 and is 42 shorter than the window: 50 - 42 = 8 and 200 - 42 = 158.
TEST_F(panelset_window, the_client_area_fills_the_frame_less_the_caption_band) {
  struct s_case {
    bool caption;
    int width, height;
    s_rect client;
  };
  for (const s_case c : {s_case{false, 100, 50, {1, 1, 98, 48}},
                         {true, 100, 50, {1, 21, 98, 8}},
                         {true, 300, 200, {1, 21, 298, 158}}}) {
    // Each case sets the caption flag, then resizes, before reading the client rectangle.
    window.set_caption(c.caption);
    window.set_size(c.width, c.height);
    const s_rect r = *window.client().get_rect();
    EXPECT_EQ(r.x, c.client.x);
    EXPECT_EQ(r.y, c.client.y);
    EXPECT_EQ(r.width, c.client.width);
    EXPECT_EQ(r.height, c.client.height) << "caption " << c.caption << ", " << c.width << "x" << c.height;
  }
}

TEST_F(panelset_window, children_live_in_the_client_area_and_the_window_list_holds_only_that) {
  window.add_ctrl(&a);
  EXPECT_EQ(window.get_ctrls_count(), 1);
  // Added controls are placed in the client area, not in the window's own list.
  EXPECT_EQ(a.get_parent(), &window.client());
  EXPECT_TRUE(window.client().is_contains(&a));
  EXPECT_FALSE(window.is_contains(&a)) << "is_contains asks the window's own list";
  EXPECT_TRUE(window.is_contains(&window.client()));
  // A click on a child reaches it through the client area.
  window.set_caption(false);
  window.set_size(100, 50);
  a.set_pos(10, 10);
  a.set_size(20, 20);
  const s_point p{12, 12};
  // With no caption the client area sits at 1,1, so the point 12,12 reaches the child as 11,11.
  EXPECT_TRUE(window.on_lbutton_down(&p, 0));
  EXPECT_THAT(journal, ElementsAre("a.size 20x20", "a.activate", "a.ldown 11,11"));
  // Clearing the children leaves the client area itself in the window's list.
  window.remove_all_ctrls();
  EXPECT_EQ(window.get_ctrls_count(), 0);
  EXPECT_TRUE(window.is_contains(&window.client()));
  window.add_ctrl(&a);
  window.remove_ctrl(&a);
  EXPECT_EQ(window.get_ctrls_count(), 0);
  // Removal drops the window's reference, leaving only the probe's own.
  EXPECT_EQ(a.ref_count(), 1);
}

TEST_F(panelset_window, the_frame_skin_is_drawn_over_the_whole_window_only_when_it_has_a_bitmap) {
  window.set_size(100, 50);
  // No frame skin has been set, so nothing is drawn as a bitmap.
  window.paint(&surface);
  EXPECT_EQ(surface.count(e_surface_op::draw_bitmap), 0u);

  auto* skin = new s_fake_bitmap(32, 32);
  surface.name(skin, "skin");
  const s_rect source{0, 0, 32, 32};
  window.set_frame_skin(skin, 4, 5, 6, 7, &source); // left, right, top, bottom
  // The window takes its own reference to the bitmap.
  EXPECT_EQ(skin->ref_count(), 2);
  const s_image_box& frame = window.frame();
  EXPECT_EQ(frame.left(), 4);
  EXPECT_EQ(frame.right(), 5);
  EXPECT_EQ(frame.top(), 6);
  EXPECT_EQ(frame.bottom(), 7);
  window.set_size(100, 50); // destination pieces follow the size
  surface.forget();
  window.paint(&surface);
  EXPECT_EQ(surface.count(e_surface_op::draw_bitmap), 9u);
  // Top-left piece: 4 wide by 6 high, in the same place in source and window.
  EXPECT_THAT(surface.lines({e_surface_op::draw_bitmap})[0],
              "draw_bitmap(skin, rect 0 0 4 6, rect 0 0 4 6, rgba 255 255 255 255)");
  // Top-right piece: 5 wide, at 100 - 5 = 95 in the window and 32 - 5 = 27 in the source.
  EXPECT_THAT(surface.lines({e_surface_op::draw_bitmap})[1],
              "draw_bitmap(skin, rect 95 0 5 6, rect 27 0 5 6, rgba 255 255 255 255)");

  // A null bitmap makes the window let go of the one it held, whatever the borders passed.
  window.set_frame_skin(nullptr, 9, 9, 9, 9, &source);
  EXPECT_EQ(skin->ref_count(), 1);
  // Drops the test's own reference.
  skin->release();
}

TEST_F(panelset_window, colours_start_as_the_defaults_and_store_indices_0_and_1_only) {
  EXPECT_EQ(window.text_color(0), (tpl_s_color<uint8_t>{0, 0, 0, 255}));
  EXPECT_EQ(window.text_color(1), (tpl_s_color<uint8_t>{0, 0, 0, 100}));
  const tpl_s_color<uint8_t> red{255, 0, 0, 255};
  window.set_text_color(&red, 1);
  // Only indices 0 and 1 are stored; index 2 leaves both untouched.
  window.set_text_color(&red, 2); // out of range: ignored
  EXPECT_EQ(window.text_color(1), red);
  EXPECT_EQ(window.text_color(0), (tpl_s_color<uint8_t>{0, 0, 0, 255}));
}

} // namespace
