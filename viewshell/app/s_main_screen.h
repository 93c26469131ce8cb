#pragma once
#include "panelset/panel_factories.h"

namespace s_core::s_gui {

// The factories the main screen is built with: the panel library's
// (library_panel_factories), or a test's.
struct s_panel_factories {
  i_gui_ctrls_mgr* (*ctrls_mgr)() = nullptr;
  i_gui_tooltip_ctrl* (*tooltip)() = nullptr;
  i_gui_tab_ctrl* (*tab_ctrl)() = nullptr;
  i_gui_nav_panel* (*nav_panel)(bool vertical) = nullptr;
  i_gui_title_panel* (*title_panel)() = nullptr;
  i_gui_time_panel* (*time_panel)() = nullptr;
  i_gui_speed_panel* (*speed_panel)() = nullptr;
  i_gui_coord_panel* (*coord_panel)(uint8_t one_line) = nullptr;
  i_gui_heading_panel* (*heading_panel)() = nullptr;
  i_gui_temperature_echo_panel* (*temperature_echo_panel)() = nullptr;
  i_gui_depth_trawl_panel* (*depth_trawl_panel)() = nullptr;
  i_gui_temperature_trawl_panel* (*temperature_trawl_panel)() = nullptr;
  i_gui_catch_trawl_panel* (*catch_trawl_panel)() = nullptr;
  i_gui_sounder_panel* (*sounder_panel)() = nullptr;
  i_gui_screenshot_panel* (*screenshot_panel)() = nullptr;
  i_gui_buttons_panel* (*buttons_panel)() = nullptr;
  i_gui_play_panel* (*play_panel)() = nullptr;
  i_gui_control_panel* (*control_panel)(bool horizontal) = nullptr;
};

// The panel library's factories.
s_panel_factories library_panel_factories();

// The data panels of one strip.
struct s_data_panels {
  i_gui_time_panel* time = nullptr;
  i_gui_coord_panel* coord = nullptr;
  i_gui_speed_panel* speed = nullptr;
  i_gui_heading_panel* heading = nullptr;
  i_gui_temperature_echo_panel* temperature_echo = nullptr;
  i_gui_depth_trawl_panel* depth_trawl = nullptr;
  i_gui_temperature_trawl_panel* temperature_trawl = nullptr;
  i_gui_catch_trawl_panel* catch_trawl = nullptr;
  i_gui_title_panel* spacer = nullptr;
  i_gui_play_panel* play = nullptr;
  i_gui_control_panel* control = nullptr;
};

// Every panel of the main screen, one reference each; null where it was not
// made (the side strip and its pages only exist in the display program).
struct s_main_screen {
  i_gui_ctrls_mgr* root = nullptr;
  i_gui_tooltip_ctrl* tooltip = nullptr;
  i_gui_sounder_panel* sounder = nullptr;
  i_gui_screenshot_panel* screenshot = nullptr;
  // What the operator is told over the echograms (a recording read, refused
  // or cut short); hidden while there is nothing to tell.
  i_gui_title_panel* notice = nullptr;

  // The side strip.
  i_gui_nav_panel* side = nullptr;
  i_gui_title_panel* title = nullptr;
  i_gui_ctrls_mgr* inner_frame = nullptr; // speed and heading side by side
  s_data_panels side_panels;
  i_gui_buttons_panel* main_page = nullptr;
  i_gui_buttons_panel* options_page = nullptr;
  i_gui_tab_ctrl* tab = nullptr;

  i_gui_buttons_panel* main_column = nullptr;
  i_gui_buttons_panel* options_column = nullptr;

  // The top strip.
  i_gui_nav_panel* top = nullptr;
  s_data_panels top_panels;

  // The four button panels in the order buttons are mirrored.
  template <class F> void for_each_buttons_panel(F f) const {
    for (i_gui_buttons_panel* p : {main_page, options_page, main_column, options_column})
      if (p)
        f(p);
  }
  template <class F> void for_each_play_panel(F f) const {
    for (i_gui_play_panel* p : {side_panels.play, top_panels.play})
      if (p)
        f(p);
  }
};

} // namespace s_core::s_gui
