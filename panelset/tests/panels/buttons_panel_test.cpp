// The buttons panel: rows, columns and grids of buttons, buttons addressed
// by id, what reaches buttons added before and after, and its background.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "panelset/panels/s_gui_buttons_panel.h"
#include "panelset/tests/controls/click_log.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

std::string at(s_gui_button_ctrl* b) {
  return std::to_string(b->get_rect()->x) + "," + std::to_string(b->get_rect()->y);
}

// A panel made by the factory, as the application makes its tool bars.
class panelset_buttons_panel : public ::testing::Test {
protected:
  // Releases the panel before the icon sheet its buttons hold. The call is qualified as
  // i_ref::release, as it stands.
  ~panelset_buttons_panel() override {
    panel->i_ref::release();
    icons->release();
  }
  // Casts the factory's interface down to the concrete panel. It relies on create_buttons_panel
  // making an s_gui_buttons_panel, so tests can reach buttons() and button(id).
  s_gui_buttons_panel& concrete() { return *static_cast<s_gui_buttons_panel*>(panel); }
  // Adds one button per id, from `from` through `to` inclusive. All of them share the fixture's
  // icon sheet and cell.
  void add(unsigned from, unsigned to) {
    for (unsigned id = from; id <= to; ++id)
      panel->add_button(id, icons, &cell);
  }
  // Presses and releases 2 pixels inside the button's top-left corner, so the panel's hit test
  // lands on that button. The button must already have been placed by set_size.
  void click(unsigned id) {
    s_gui_button_ctrl* b = concrete().button(id);
    const s_point p{b->get_rect()->x + 2, b->get_rect()->y + 2};
    panel->on_lbutton_down(&p, mk_lbutton);
    panel->on_lbutton_up(&p, 0);
  }

  s_fake_bitmap* icons = new s_fake_bitmap(300, 300);
  const s_graph::s_sprite_cell cell{1, 1, 6, 6};
  // Fields start in declaration order, so icons and cell exist before the panel. The panel starts
  // with a reference count of 1.
  i_gui_buttons_panel* panel = create_buttons_panel();
};

TEST_F(panelset_buttons_panel, rows_columns_and_grids) {
  struct s_case {
    const char* what;
    int mode, count, size, spacing, align, width, height;
    std::vector<std::string> places; // empty: nothing moved
  };
  // In the centred row, 5 buttons of 27 plus 6 gaps of 2 make 147. (160 − 147) / 2 truncates to 6,
  // each next button sits 29 further on, and y is (31 − 27) / 2 = 2. The wider row makes 124, so
  // it starts at (101 − 124) / 2 = −11.
  const std::vector<s_case> cases = {
      {"row, centred",
       buttons_row,
       5,
       27,
       2,
       buttons_centre,
       160,
       31,
       {"6,2", "35,2", "64,2", "93,2", "122,2"}},
      {"row from the start", buttons_row, 3, 20, 4, buttons_start, 100, 30, {"4,5", "28,5", "52,5"}},
      {"row to the end", buttons_row, 3, 20, 4, buttons_end, 100, 30, {"24,5", "48,5", "72,5"}},
      {"row wider than the panel stays centred",
       buttons_row,
       3,
       40,
       1,
       buttons_centre,
       101,
       40,
       {"-11,0", "30,0", "71,0"}},
      {"column, centred", buttons_column, 2, 30, 2, buttons_centre, 40, 100, {"5,17", "5,49"}},
      {"grid of 3 x 3, alignment ignored",
       buttons_grid,
       7,
       48,
       1,
       buttons_end,
       150,
       150,
       {"2,2", "51,2", "100,2", "2,51", "51,51", "100,51", "2,100"}},
      {"grid narrower than a button", buttons_grid, 2, 48, 1, buttons_start, 40, 100, {}},
      {"grid of buttons that take no room", buttons_grid, 2, 0, 0, buttons_start, 40, 100, {}},
  };
  for (const s_case& c : cases) {
    // Each case builds its own panel on the stack, so no buttons carry over between cases.
    s_gui_buttons_panel fresh;
    for (int id = 0; id < c.count; ++id)
      fresh.add_button(unsigned(id), icons, &cell);
    fresh.set_size(c.width, c.height);
    // Parking every button at −7,−7 shows which ones set_layout moved. An empty list of places
    // means none was placed, though the width must still equal the case's size.
    for (s_gui_button_ctrl* b : fresh.buttons())
      b->set_pos(-7, -7);
    fresh.set_layout(c.mode, c.size, c.spacing, c.align);
    std::vector<std::string> places;
    for (s_gui_button_ctrl* b : fresh.buttons()) {
      EXPECT_EQ(b->get_width(), c.size) << c.what;
      if (at(b) != "-7,-7")
        places.push_back(at(b));
    }
    EXPECT_THAT(places, ElementsAreArray(c.places)) << c.what;
  }
}

TEST_F(panelset_buttons_panel, buttons_by_id_one_per_id_the_first_of_an_id_answers) {
  EXPECT_EQ(panel->ref_count(), 1);
  add(5, 5);
  s_fake_bitmap* other = new s_fake_bitmap(300, 300);
  // A second button with id 5 adds no button. The panel then holds the second call's icon, not the
  // first.
  panel->add_button(5, other, &cell);
  ASSERT_EQ(concrete().buttons().size(), 1u);
  EXPECT_EQ(other->ref_count(), 2) << "the second call's icon";
  EXPECT_EQ(icons->ref_count(), 1);
  // No set_layout has been called, so the width is the panel's own default of 48.
  EXPECT_EQ(concrete().buttons()[0]->get_width(), 48) << "the panel's button size";

  panel->set_toggle(5, true);
  panel->set_button_checked(5, true);
  EXPECT_TRUE(panel->is_button_checked(5));
  EXPECT_FALSE(panel->is_button_checked(6));
  panel->enable_button(5, false);
  EXPECT_FALSE(concrete().button(5)->is_enabled());
  panel->enable_button(5, true);
  // These calls name id 6, which has no button, and change nothing.
  panel->set_toggle(6, true); // no such button: nothing happens
  panel->enable_button(6, false);
  panel->set_tooltip_text(6, L"none", 0);

  // Every button goes with the panel, and lets its icon go.
  panel->i_ref::release();
  panel = create_buttons_panel();
  EXPECT_EQ(other->ref_count(), 1);
  other->release();
}

TEST_F(panelset_buttons_panel, listener_and_tooltip_reach_buttons_added_later_skin_and_colours_do_not) {
  s_click_log listener;
  s_fake_bitmap* skin = new s_fake_bitmap(120, 20);
  const s_rect strip{0, 0, 120, 20};
  const tpl_s_color<uint8_t> green{0, 255, 0, 255};
  // The listener is set before any button exists, yet the clicks below still reach it.
  panel->set_listener(&listener);
  panel->set_button_skin(skin, 3, 3, 3, 3, &strip);
  panel->set_text_color(&green, btn_normal);
  add(1, 2);
  panel->set_size(200, 60);
  click(2);
  click(1);
  EXPECT_THAT(listener.clicks, ElementsAre("2 unchecked", "1 unchecked"));
  // The skin set before the buttons were added took no reference for them.
  EXPECT_EQ(skin->ref_count(), 1) << "no skin for buttons added after it";

  s_recording_surface surface;
  surface.name(icons, "icons");
  concrete().button(1)->draw(&surface);
  EXPECT_THAT(surface.lines(),
              ElementsAre("draw_cell(icons, rect 0 0 48 48, cell 1 1 of 6x6, rgba 255 255 255 255)"));

  panel->set_button_skin(skin, 3, 3, 3, 3, &strip);
  panel->set_text_color(&green, btn_normal);
  // The panel's own reference plus six per button for two buttons gives 1 + 12 = 13.
  EXPECT_EQ(skin->ref_count(), 13) << "six frames for each of two buttons";
  surface.forget();
  concrete().button(1)->draw(&surface);
  // Nine skin draws now come before the icon cell, which takes the green normal text colour.
  EXPECT_EQ(surface.count(e_surface_op::draw_bitmap), 9u);
  EXPECT_EQ(surface.lines().back(), "draw_cell(icons, rect 0 0 48 48, cell 1 1 of 6x6, rgba 0 255 0 255)");
  skin->release();
}

TEST_F(panelset_buttons_panel, the_background_lies_under_the_buttons_tiled_or_stretched) {
  s_fake_bitmap* picture = new s_fake_bitmap(90, 90);
  s_recording_surface surface;
  surface.name(picture, "bg");
  panel->set_size(200, 60);
  // true tiles the picture across the panel; false stretches it to the panel's size.
  panel->set_background(picture, true);
  panel->draw(&surface);
  panel->set_background(picture, false);
  panel->draw(&surface);
  EXPECT_THAT(surface.lines(),
              ElementsAre("draw_tiled(bg, rect 0 0 200 60, rect 0 0 90 90, rgba 255 255 255 255)",
                          "draw_bitmap(bg, rect 0 0 200 60, rect 0 0 90 90, rgba 255 255 255 255)"));
  // A null background drops the picture's reference, and the panel then draws nothing.
  panel->set_background(nullptr, false);
  EXPECT_EQ(picture->ref_count(), 1);
  surface.forget();
  panel->draw(&surface);
  EXPECT_TRUE(surface.lines().empty());
  picture->release();
}

} // namespace
