// The exported factories: each makes an independent, working object with
// reference count 1 that its one release ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "panelset/panel_factories.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;

namespace {

// std::function lets each entry bind the argument of a factory that takes one.
struct s_factory {
  const char* name;
  std::function<i_gui_ctrl*()> make;
};

// The flags mean different things per factory: create_nav_panel(true) is named vertical, while
// create_control_panel(true) is named horizontal.
const s_factory factories[] = {
    {"create_gui_ctrls_mgr", [] { return create_gui_ctrls_mgr(); }},
    {"create_gui_tab_ctrl", [] { return create_gui_tab_ctrl(); }},
    {"create_gui_tooltip_ctrl", [] { return create_gui_tooltip_ctrl(); }},
    {"create_nav_panel vertical", [] { return create_nav_panel(true); }},
    {"create_nav_panel horizontal", [] { return create_nav_panel(false); }},
    {"create_buttons_panel", [] { return create_buttons_panel(); }},
    {"create_play_panel", [] { return create_play_panel(); }},
    {"create_title_panel", [] { return create_title_panel(); }},
    {"create_time_panel", [] { return create_time_panel(); }},
    {"create_speed_panel", [] { return create_speed_panel(); }},
    {"create_coord_panel two lines", [] { return create_coord_panel(0); }},
    {"create_coord_panel one line", [] { return create_coord_panel(1); }},
    {"create_heading_panel", [] { return create_heading_panel(); }},
    {"create_temperature_echo_panel", [] { return create_temperature_echo_panel(); }},
    {"create_depth_trawl_panel", [] { return create_depth_trawl_panel(); }},
    {"create_temperature_trawl_panel", [] { return create_temperature_trawl_panel(); }},
    {"create_catch_trawl_panel", [] { return create_catch_trawl_panel(); }},
    {"create_control_panel vertical", [] { return create_control_panel(false); }},
    {"create_control_panel horizontal", [] { return create_control_panel(true); }},
    {"create_sounder_panel", [] { return create_sounder_panel(); }},
    {"create_screenshot_panel", [] { return create_screenshot_panel(); }},
};

TEST(panelset_factories, each_gives_a_new_working_object_with_count_1) {
  for (const s_factory& f : factories) {
    SCOPED_TRACE(f.name);
    // Both objects are made before either one is used, so the check is on two objects that are
    // both alive at once.
    i_gui_ctrl* first = f.make();
    i_gui_ctrl* second = f.make();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second) << "no shared state";
    // Checks the count right after creation, before any call on the object.
    EXPECT_EQ(first->ref_count(), 1);
    // Working: it lays itself out, paints, takes the mouse and ticks.
    first->set_size(300, 200);
    EXPECT_EQ(first->get_width(), 300);
    s_test::s_recording_surface surface(640, 480);
    first->paint(&surface);
    // in lies inside the 300x200 area and out lies beyond it.
    const s_point in{20, 20}, out{400, 400};
    first->on_mouse_move(&in, &out);
    first->on_lbutton_down(&in, mk_lbutton);
    first->on_lbutton_up(&in, 0);
    first->tick(1000);
    // A count still at 1 after layout, paint, mouse and tick calls shows that none of them took a
    // reference.
    EXPECT_EQ(first->ref_count(), 1) << "nothing it did kept a reference";
    // With the count at 1, this one release ends each object. The second object is only created
    // and released.
    first->i_ref::release();
    second->i_ref::release();
  }
}

} // namespace
