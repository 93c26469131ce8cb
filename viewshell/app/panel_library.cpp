/*
 * Fills a factory table with the panel library's create functions, one per field, so that whoever
 * receives it builds each main-screen control through these pointers. create_proxy_module hands
 * this table to the view shell it creates.
 */
#include "viewshell/app/s_main_screen.h"

namespace s_core::s_gui {

s_panel_factories library_panel_factories() {
  s_panel_factories f;
  f.ctrls_mgr = create_gui_ctrls_mgr;
  f.tooltip = create_gui_tooltip_ctrl;
  f.tab_ctrl = create_gui_tab_ctrl;
  f.nav_panel = create_nav_panel;
  f.title_panel = create_title_panel;
  f.time_panel = create_time_panel;
  f.speed_panel = create_speed_panel;
  f.coord_panel = create_coord_panel;
  f.heading_panel = create_heading_panel;
  f.temperature_echo_panel = create_temperature_echo_panel;
  f.depth_trawl_panel = create_depth_trawl_panel;
  f.temperature_trawl_panel = create_temperature_trawl_panel;
  f.catch_trawl_panel = create_catch_trawl_panel;
  f.sounder_panel = create_sounder_panel;
  f.screenshot_panel = create_screenshot_panel;
  f.buttons_panel = create_buttons_panel;
  f.play_panel = create_play_panel;
  f.control_panel = create_control_panel;
  return f;
}

} // namespace s_core::s_gui
