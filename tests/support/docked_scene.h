#pragma once
#include "panelset/controls/i_gui_ctrls_mgr.h"
#include "panelset/controls/i_gui_tab_ctrl.h"
#include "panelset/controls/i_gui_tooltip_ctrl.h"
#include "panelset/panels/i_gui_buttons_panel.h"
#include "panelset/panels/i_gui_nav_panel.h"
#include "panelset/panels/i_gui_play_panel.h"
#include "shared/i_theme_mgr.h"
#include "tests/support/theme_module.h"

namespace s_core::s_test {

// A main screen laid out by the docking manager and set up from a theme by
// logical names, as the application sets up its panels: a tool bar of icon
// buttons along the top (one toggle checked, one disabled), a vertical
// navigation strip on the left with four framed data boxes and the play
// panel in its extra area, and a tab control filling the rest whose first
// page is a second manager with two channel boxes side by side behind a
// splitter. The pointer has rested on the first tool button for a second,
// so the tooltip shows its text. Paint `root` and then `tooltip`.
class s_docked_scene {
public:
  static constexpr int width = 720;
  static constexpr int height = 420;

  // The theme's pictures, fonts and colours the scene asks for.
  static s_theme_names theme_names();

  explicit s_docked_scene(s_resources::i_theme_mgr& theme);
  ~s_docked_scene();
  s_docked_scene(const s_docked_scene&) = delete;
  s_docked_scene& operator=(const s_docked_scene&) = delete;

  s_gui::i_gui_ctrls_mgr* root() { return m_root; }
  s_gui::i_gui_tooltip_ctrl* tooltip() { return m_tooltip; }

private:
  s_gui::i_gui_ctrls_mgr* m_root = nullptr;
  s_gui::i_gui_buttons_panel* m_tools = nullptr;
  s_gui::i_gui_nav_panel* m_nav = nullptr;
  s_gui::i_gui_play_panel* m_play = nullptr;
  s_gui::i_gui_tab_ctrl* m_tabs = nullptr;
  s_gui::i_gui_ctrls_mgr* m_echo_page = nullptr;
  s_gui::i_gui_tooltip_ctrl* m_tooltip = nullptr;
};

} // namespace s_core::s_test
