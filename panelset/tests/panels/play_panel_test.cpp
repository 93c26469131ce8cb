// The play panel: its row of buttons along the bottom, clicks that reach the
// application's listener through the window, and what it passes on.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "panelset/panels/s_gui_play_panel.h"
#include "panelset/tests/controls/click_log.h"
#include "tests/support/fake_bitmap.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using testing::ElementsAre;

namespace {

// A play panel from the factory at (10, 20) in a root container, with the
// buttons play (1), pause (2, a toggle) and to the end (3).
class panelset_play_panel : public ::testing::Test {
protected:
  panelset_play_panel() {
    for (unsigned id = 1; id <= 3; ++id) {
      const s_graph::s_sprite_cell cell{int(id), 5, 6, 6};
      panel->add_button(icons, &cell, id);
    }
    panel->set_toggle(true, 2);
    panel->set_listener(&listener);
    panel->set_pos(10, 20);
    panel->set_size(200, 40);
    root.set_size(640, 480);
    root.add_ctrl(panel);
  }
  ~panelset_play_panel() override {
    root.remove_all_ctrls();
    panel->i_ref::release();
    icons->release();
  }
  s_gui_play_panel& concrete() { return *static_cast<s_gui_play_panel*>(panel); }
  void click(int x, int y) {
    const s_point p{x, y};
    root.on_lbutton_down(&p, mk_lbutton);
    root.on_lbutton_up(&p, 0);
  }

  s_click_log listener;
  s_fake_bitmap* icons = new s_fake_bitmap(300, 300);
  i_gui_play_panel* panel = create_play_panel();
  s_gui_container<i_gui_ctrl> root;
};

TEST_F(panelset_play_panel, a_centred_row_of_27_pixel_buttons_along_the_bottom) {
  s_gui_buttons_panel& row = concrete().buttons();
  EXPECT_EQ(row.get_rect()->x, 0);
  EXPECT_EQ(row.get_rect()->y, 5);
  EXPECT_EQ(row.get_width(), 200);
  EXPECT_EQ(row.get_height(), 31);
  ASSERT_EQ(row.buttons().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(row.buttons()[i]->get_rect()->x, 55 + 29 * int(i));
    EXPECT_EQ(row.buttons()[i]->get_rect()->y, 2);
    EXPECT_EQ(row.buttons()[i]->get_width(), 27);
  }
  EXPECT_EQ(panel->get_ctrls_count(), 1) << "the row is the client area's one child";
  const s_graph::s_sprite_cell cell{6, 6, 6, 6};
  panel->add_button(icons, &cell, 3);
  EXPECT_EQ(row.buttons().size(), 3u) << "an id is added once";
}

TEST_F(panelset_play_panel, clicks_on_its_buttons_reach_the_listener_with_their_ids) {
  // Window (10, 20), client area (1, 1), row (0, 5), first button (55, 2).
  const int x0 = 10 + 1 + 0 + 55 + 5, y = 20 + 1 + 5 + 2 + 5;
  click(x0, y);
  click(x0 + 29, y);
  click(x0 + 58, y);
  panel->enable_button(1, false);
  click(x0, y);
  EXPECT_THAT(listener.clicks, ElementsAre("1 unchecked", "2 checked", "3 unchecked"));
  EXPECT_TRUE(panel->is_button_checked(2));
  panel->set_button_checked(2, false);
  EXPECT_FALSE(panel->is_button_checked(2));
  EXPECT_FALSE(panel->is_button_checked(9));
}

TEST_F(panelset_play_panel, its_buttons_take_the_skin_and_go_with_the_panel) {
  s_fake_bitmap* skin = new s_fake_bitmap(450, 23);
  const s_rect strip{0, 0, 450, 23};
  panel->set_button_skin(skin, 5, 5, 5, 5, &strip);
  EXPECT_EQ(skin->ref_count(), 1 + 3 * 6);
  panel->i_ref::release(); // the root's reference keeps it until it leaves the root
  panel = nullptr;
  root.remove_all_ctrls();
  EXPECT_EQ(skin->ref_count(), 1) << "the buttons went with the panel";
  EXPECT_EQ(icons->ref_count(), 1);
  skin->release();
  panel = create_play_panel();
}

} // namespace
