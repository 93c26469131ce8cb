#pragma once
// Everything the application builds the display from: the panel library is
// reached only through these factories and the interfaces they return. Each
// factory makes one new object with reference count 1, which the caller
// releases through i_ref, or returns null when it cannot be allocated;
// nothing else fails, and no factory keeps state, so any thread may call
// them. The interface headers below declare them beside their interfaces.
#include "panelset/controls/i_gui_ctrls_mgr.h"    // create_gui_ctrls_mgr
#include "panelset/controls/i_gui_tab_ctrl.h"     // create_gui_tab_ctrl
#include "panelset/controls/i_gui_tooltip_ctrl.h" // create_gui_tooltip_ctrl
#include "panelset/panels/i_gui_buttons_panel.h"  // create_buttons_panel
#include "panelset/panels/i_gui_control_panel.h"  // create_control_panel
#include "panelset/panels/i_gui_coord_panel.h"    // create_coord_panel
#include "panelset/panels/i_gui_nav_panel.h"      // create_nav_panel
// create_time_panel, create_speed_panel, create_heading_panel,
// create_temperature_echo_panel, create_depth_trawl_panel,
// create_temperature_trawl_panel, create_catch_trawl_panel
#include "panelset/panels/i_gui_one_param_panel.h"
#include "panelset/panels/i_gui_play_panel.h"       // create_play_panel
#include "panelset/panels/i_gui_screenshot_panel.h" // create_screenshot_panel
#include "panelset/panels/i_gui_sounder_panel.h"    // create_sounder_panel
#include "panelset/panels/i_gui_title_panel.h"      // create_title_panel
