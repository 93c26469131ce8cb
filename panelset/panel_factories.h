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
#include "panelset/panels/i_gui_nav_panel.h"      // create_nav_panel
#include "panelset/panels/i_gui_play_panel.h"     // create_play_panel
