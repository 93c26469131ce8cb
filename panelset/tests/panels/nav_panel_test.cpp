// The navigation strip: where its panels and its extra area go in a vertical
// and a horizontal strip.
#include <gmock/gmock.h>

#include <deque>
#include <string>

#include "panelset/panels/s_gui_nav_panel.h"
#include "panelset/tests/controls/probe_ctrl.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_core::s_test::rect_text;

namespace {

using s_plain = s_gui_ctrl<i_gui_ctrl>;

// Each test gets six plain controls to dock and two fresh strips, one vertical and one horizontal.
// The panels live in a deque that is never resized, so the addresses handed to add_panel stay
// valid for the whole test.
class panelset_nav_panel : public ::testing::Test {
protected:
  // The destructor body runs before the members are destroyed, so both strips are released while
  // the panels they dock still exist.
  ~panelset_nav_panel() override {
    for (i_gui_nav_panel* strip : {vertical, horizontal})
      strip->i_ref::release();
  }
  // The downcast relies on create_nav_panel returning an s_gui_nav_panel, and it is how the test
  // reaches dock().
  static s_gui_nav_panel& concrete(i_gui_nav_panel* strip) { return *static_cast<s_gui_nav_panel*>(strip); }
  // Where the strip docked each of its panels: "side row pos".
  static std::string place(i_gui_nav_panel* strip, i_gui_ctrl* panel) {
    // Sides are tried in this order and the first find wins. For example, panels[1] of the
    // vertical test yields "2 0 1": side 2, row 0, position 1.
    for (const int side : {dock_left, dock_right, dock_top, dock_bottom}) {
      int row = 0, pos = 0;
      if (concrete(strip).dock().find(side, panel, &row, &pos))
        return std::to_string(side) + " " + std::to_string(row) + " " + std::to_string(pos);
    }
    return "nowhere";
  }

  std::deque<s_plain> panels{6};
  i_gui_nav_panel* vertical = create_nav_panel(true);
  i_gui_nav_panel* horizontal = create_nav_panel(false);
};

TEST_F(panelset_nav_panel, a_vertical_strip_stacks_its_panels_above_an_extra_area_of_its_own_height) {
  // The fourth and fifth arguments act as width and height here: a height of 100 becomes a rect 98
  // high, and in the horizontal test a width of 150 becomes one 148 wide.
  vertical->add_panel(&panels[0], 0, 0, dock_share, 100, false);
  vertical->add_panel(&panels[1], 0, 0, dock_share, 200, false);
  vertical->add_panel(&panels[2], 0, 0, dock_share, dock_share, true);
  EXPECT_EQ(place(vertical, &panels[0]), "2 0 0");
  EXPECT_EQ(place(vertical, &panels[1]), "2 0 1");
  EXPECT_EQ(place(vertical, &panels[2]), "3 0 0") << "the first row of its side";
  vertical->set_extra_height(270);
  vertical->set_size(230, 900);
  // With a height of 900 and an extra area of 270, the panels share 630. Panel 0 gets its 100 less
  // a 2-pixel gap (98), and panel 1, the last, starts at 100 and takes the remaining 530.
  EXPECT_EQ(rect_text(*panels[0].get_rect()), "0 0 230 98");
  EXPECT_EQ(rect_text(*panels[1].get_rect()), "0 100 230 530");
  EXPECT_EQ(rect_text(*panels[2].get_rect()), "0 630 230 270");

  vertical->set_extra_width(500);
  EXPECT_EQ(rect_text(*panels[2].get_rect()), "0 630 230 270") << "a vertical strip has no extra width";
  vertical->set_extra_height(300);
  // 900 − 300 − 100 = 500, relaid by set_extra_height itself without another set_size.
  EXPECT_EQ(rect_text(*panels[1].get_rect()), "0 100 230 500") << "at once";

  // Hidden panels give their room to the others once the strip is laid out.
  panels[0].set_visible(false);
  vertical->update_layout();
  // With panel 0 hidden, panel 1 starts at 0 and fills 900 − 300 = 600.
  EXPECT_EQ(rect_text(*panels[1].get_rect()), "0 0 230 600");
}

TEST_F(panelset_nav_panel, a_horizontal_strip_lines_its_panels_up_before_an_extra_area_of_its_own_width) {
  for (int i = 0; i < 3; ++i)
    horizontal->add_panel(&panels[size_t(i)], 0, 0, 150, dock_share, false);
  horizontal->add_panel(&panels[3], 0, 0, dock_share, dock_share, true);
  EXPECT_EQ(place(horizontal, &panels[0]), "0 0 0");
  EXPECT_EQ(place(horizontal, &panels[1]), "0 1 0");
  EXPECT_EQ(place(horizontal, &panels[2]), "0 2 0");
  EXPECT_EQ(place(horizontal, &panels[3]), "1 0 0");
  horizontal->set_extra_width(200);
  horizontal->set_size(800, 60);
  EXPECT_EQ(rect_text(*panels[0].get_rect()), "0 0 148 60");
  // 800 less the extra 200 leaves 600. The panels at 0 and 150 keep 148 each, and panel 2 at 300
  // takes the remaining 300.
  EXPECT_EQ(rect_text(*panels[2].get_rect()), "300 0 300 60") << "the last normal panel takes up the rest";
  EXPECT_EQ(rect_text(*panels[3].get_rect()), "600 0 200 60");
}

} // namespace
