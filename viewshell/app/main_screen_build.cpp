// The main screen: its panels made and placed, the build's order, and their
// release.
#include "shared/i_theme_mgr.h"
#include "shared/packet_types.h"
#include "shared/s_logger.h"
#include "viewshell/app/s_shell_screen.h"

namespace s_core {

using namespace s_gui;

namespace {

// Every failure in the build is reported only as a trace-level log line; the build methods
// themselves only return false.
void trace(const wchar_t* line) {
  s_logger::log_s(line, L"", 0, s_logger::TRACE);
}

// Makes a panel into `slot`; a null factory result logs its line.
template <class T, class F> bool make(T*& slot, F factory, const wchar_t* failure) {
  // The slot is assigned even when the factory fails, so it then holds null rather than an earlier
  // pointer, and the caller sees the failure both in the slot and in the return value.
  slot = factory();
  if (!slot)
    trace(failure);
  return slot != nullptr;
}

} // namespace

// Builds the side strip one panel at a time: each panel is made and then added to the strip or
// frame that holds it. The first factory that fails ends the build with false, and the panels made
// before it stay in their slots for release_panels.
bool s_shell_screen::create_side_strip() {
  s_main_screen& s = m_c.screen;
  s_data_panels& p = s.side_panels;
  const int side = m_c.settings.view.ctrl_panel_side;
  // A lambda binds the factory's argument, since make calls its factory with none; the top strip
  // asks the same factory with false.
  if (!make(
          s.side, [&] { return m_c.factories.nav_panel(true); }, L"Cannot create p_nav_panel_vert"))
    return false;
  s.root->add_docked_ctrl(s.side, side, 0, 0, false, 210, 180, 210, 180);
  if (!make(s.title, m_c.factories.title_panel, L"Cannot create p_title_panel"))
    return false;
  s.side->add_panel(s.title, 50, 40, 100, 40, false);
  if (!make(p.time, m_c.factories.time_panel, L"Cannot create p_time_panel"))
    return false;
  s.side->add_panel(p.time, 50, 40, 100, 40, false);
  if (!make(
          p.coord, [&] { return m_c.factories.coord_panel(0); }, L"Cannot create p_coord_panel"))
    return false;
  s.side->add_panel(p.coord, 50, 85, 100, 85, false);
  // A second frame from the same factory as the root holds the speed and heading panels, which are
  // docked into it rather than added to the strip.
  if (!make(s.inner_frame, m_c.factories.ctrls_mgr,
            L"Cannot create the side strip's speed and heading frame"))
    return false;
  s.side->add_panel(s.inner_frame, 50, 45, 100, 45, false);
  if (!make(p.speed, m_c.factories.speed_panel, L"Cannot create p_speed_panel"))
    return false;
  s.inner_frame->add_docked_ctrl(p.speed, dock_fill, 0, 0, false, 105, 40, 105, 40);
  if (!make(p.heading, m_c.factories.heading_panel, L"Cannot create p_heading_panel"))
    return false;
  s.inner_frame->add_docked_ctrl(p.heading, dock_fill, 1, 0, false, 100, 40, 100, 40);
  if (!make(p.temperature_echo, m_c.factories.temperature_echo_panel,
            L"Cannot create p_temperature_echo_panel"))
    return false;
  s.side->add_panel(p.temperature_echo, 50, 40, 100, 40, false);
  if (!make(p.depth_trawl, m_c.factories.depth_trawl_panel, L"Cannot create p_depth_trawl_panel"))
    return false;
  s.side->add_panel(p.depth_trawl, 50, 40, 100, 40, false);
  if (!make(p.temperature_trawl, m_c.factories.temperature_trawl_panel,
            L"Cannot create p_temperature_trawl_panel"))
    return false;
  s.side->add_panel(p.temperature_trawl, 50, 40, 100, 40, false);
  if (!make(p.catch_trawl, m_c.factories.catch_trawl_panel, L"Cannot create p_catch_trawl_panel"))
    return false;
  s.side->add_panel(p.catch_trawl, 50, 40, 100, 40, false);
  // The spacer is a title panel from the same factory as the title, with no text set on it.
  if (!make(p.spacer, m_c.factories.title_panel, L"Cannot create p_dummy_panel"))
    return false;
  s.side->add_panel(p.spacer, 50, 10, 100, 10, false);
  if (!make(
          p.control, [&] { return m_c.factories.control_panel(false); }, L"Cannot create 'p_control_panel'"))
    return false;
  // The control and play panels start hidden and are added only after being hidden. Like the
  // button pages and the sounder panel, they are given the tooltip made in create_panels, so that
  // tooltip must exist before this strip is built.
  p.control->set_visible(false);
  s.side->add_panel(p.control, 50, 80, 210, 80, true);
  p.control->set_tooltip_ctrl(s.tooltip);
  if (!make(p.play, m_c.factories.play_panel, L"Cannot create p_play_panel"))
    return false;
  p.play->set_visible(false);
  s.side->add_panel(p.play, 50, 80, 210, 80, true);
  p.play->set_tooltip_ctrl(s.tooltip);
  // The two button pages are not added to the strip themselves: they become the pages of the tab
  // control made below, so both must exist before it.
  if (!make(s.main_page, m_c.factories.buttons_panel, L"Cannot create p_main_panel"))
    return false;
  s.main_page->set_tooltip_ctrl(s.tooltip);
  if (!make(s.options_page, m_c.factories.buttons_panel, L"Cannot create p_options_panel"))
    return false;
  s.options_page->set_tooltip_ctrl(s.tooltip);
  // The tab control is added to the strip first and only then given its two pages.
  if (!make(s.tab, m_c.factories.tab_ctrl, L"Cannot create p_ctrl_panel"))
    return false;
  s.side->add_panel(s.tab, 50, 180, 210, 180, true);
  s.tab->add_tab(L"tab_main", L"tab_main", s.main_page);
  s.tab->add_tab(L"tab_settings", L"tab_settings", s.options_page);
  s.side->set_extra_height(190);
  return true;
}

// Builds the top strip and the two vertical button columns. create_panels calls this whether or
// not the build is embedded, so these panels exist in an embedded build too, where no side strip
// is made.
bool s_shell_screen::create_top_strip() {
  s_main_screen& s = m_c.screen;
  s_data_panels& p = s.top_panels;
  const int side = m_c.settings.view.ctrl_panel_side;
  // Both button columns are docked on the side taken from the settings, the same side value the
  // side strip uses, and they start hidden.
  if (!make(s.main_column, m_c.factories.buttons_panel, L"Cannot create 'p_ctrl_btns_panel_main_vert'"))
    return false;
  s.main_column->set_visible(false);
  s.root->add_docked_ctrl(s.main_column, side, 1, 0, false, 40, 180, 40, 180);
  s.main_column->set_tooltip_ctrl(s.tooltip);
  if (!make(s.options_column, m_c.factories.buttons_panel, L"Cannot create 'p_ctrl_btns_panel_options_vert'"))
    return false;
  s.options_column->set_visible(false);
  s.root->add_docked_ctrl(s.options_column, side, 2, 0, false, 40, 180, 40, 180);
  s.options_column->set_tooltip_ctrl(s.tooltip);
  if (!make(
          s.top, [&] { return m_c.factories.nav_panel(false); }, L"Cannot create the top strip"))
    return false;
  // The top strip is docked to the top of the root frame, and its readouts are added to it in the
  // order shown.
  s.root->add_docked_ctrl(s.top, dock_top, 0, 0, false, 310, 40, 310, 40);
  if (!make(
          p.coord, [&] { return m_c.factories.coord_panel(1); }, L"Cannot create p_coord_panel_hor"))
    return false;
  s.top->add_panel(p.coord, 210, 40, 210, 40, false);
  if (!make(p.time, m_c.factories.time_panel, L"Cannot create p_time_panel_hor"))
    return false;
  s.top->add_panel(p.time, 200, 40, 200, 40, false);
  if (!make(p.speed, m_c.factories.speed_panel, L"Cannot create p_speed_panel_hor"))
    return false;
  s.top->add_panel(p.speed, 105, 40, 105, 40, false);
  if (!make(p.heading, m_c.factories.heading_panel, L"Cannot create p_heading_panel_hor"))
    return false;
  s.top->add_panel(p.heading, 100, 40, 100, 40, false);
  if (!make(p.temperature_echo, m_c.factories.temperature_echo_panel,
            L"Cannot create 'p_temperature_echo_panel_hor'"))
    return false;
  s.top->add_panel(p.temperature_echo, 120, 40, 120, 40, false);
  if (!make(p.depth_trawl, m_c.factories.depth_trawl_panel, L"Cannot create 'p_depth_trawl_panel_hor'"))
    return false;
  s.top->add_panel(p.depth_trawl, 125, 40, 125, 40, false);
  if (!make(p.temperature_trawl, m_c.factories.temperature_trawl_panel,
            L"Cannot create 'p_temperature_trawl_panel_hor'"))
    return false;
  s.top->add_panel(p.temperature_trawl, 130, 40, 130, 40, false);
  if (!make(p.catch_trawl, m_c.factories.catch_trawl_panel, L"Cannot create 'p_catch_trawl_panel_hor'"))
    return false;
  s.top->add_panel(p.catch_trawl, 180, 40, 180, 40, false);
  // Here the play panel is added before the control panel, the reverse of the side strip's order.
  // Both start hidden and are given the shared tooltip.
  if (!make(p.play, m_c.factories.play_panel, L"Cannot create p_play_panel"))
    return false;
  p.play->set_visible(false);
  s.top->add_panel(p.play, 310, 40, 310, 40, true);
  p.play->set_tooltip_ctrl(s.tooltip);
  if (!make(
          p.control, [&] { return m_c.factories.control_panel(true); },
          L"Cannot create 'p_control_panel_hor'"))
    return false;
  p.control->set_visible(false);
  s.top->add_panel(p.control, 310, 40, 310, 40, true);
  p.control->set_tooltip_ctrl(s.tooltip);
  if (!make(p.spacer, m_c.factories.title_panel, L"Cannot create p_dummy_panel_hor"))
    return false;
  s.top->add_panel(p.spacer, 10, 40, 100, 40, false);
  return true;
}

// Makes the root frame first, since every other panel is docked or added into it. The tooltip
// comes next, because the sounder panel and the strips' panels are given it as they are made. The
// build returns false at the first failure.
bool s_shell_screen::create_panels() {
  s_main_screen& s = m_c.screen;
  if (!make(s.root, m_c.factories.ctrls_mgr, L"Cannot create 'p_gui_frame'"))
    return false;
  if (!make(s.tooltip, m_c.factories.tooltip, L"Cannot create 'p_tooltip'"))
    return false;
  if (!make(s.sounder, m_c.factories.sounder_panel, L"Cannot create p_sounder_panel"))
    return false;
  // The sounder panel fills the root frame.
  s.root->add_docked_ctrl(s.sounder, dock_fill, 0, 1, false, 20, 20, 0, 0);
  s.sounder->set_tooltip_ctrl(s.tooltip);
  if (!make(s.screenshot, m_c.factories.screenshot_panel, L"Cannot create 'p_screenshot_panel'"))
    return false;
  // The screenshot panel is added without docking; resize_to_root gives it the root frame's size,
  // and slides_mode shows or hides it.
  s.root->add_ctrl(s.screenshot);
  s.screenshot->set_visible(false);
  s.screenshot->set_theme_mgr(m_c.theme);
  // Over the echograms: added after them, it is drawn after them.
  if (!make(s.notice, m_c.factories.title_panel, L"Cannot create the notice panel"))
    return false;
  s.root->add_ctrl(s.notice);
  s.notice->set_visible(false);
  // An embedded build skips the side strip. In any other build, a side strip that fails stops the
  // build before the top strip is made.
  if (!m_c.embedded && !create_side_strip())
    return false;
  return create_top_strip();
}

// Lets go of every slot the build can fill, each one once, whether or not the build got that far.
// The strips, pages and readouts go first, then the screenshot, notice and sounder panels, then
// the root frame, and the tooltip goes last.
void s_shell_screen::release_panels() {
  s_main_screen& s = m_c.screen;
  s_data_panels& side = s.side_panels;
  s_data_panels& top = s.top_panels;
  safe_release(s.side);
  safe_release(side.control);
  safe_release(side.play);
  safe_release(s.tab);
  safe_release(s.options_page);
  safe_release(s.main_page);
  safe_release(s.title);
  safe_release(side.heading);
  safe_release(side.temperature_echo);
  safe_release(side.depth_trawl);
  safe_release(side.temperature_trawl);
  safe_release(side.catch_trawl);
  safe_release(side.speed);
  safe_release(s.inner_frame);
  safe_release(side.time);
  safe_release(side.coord);
  safe_release(side.spacer);
  safe_release(s.main_column);
  safe_release(s.options_column);
  safe_release(top.control);
  safe_release(top.play);
  safe_release(top.spacer);
  safe_release(top.temperature_echo);
  safe_release(top.depth_trawl);
  safe_release(top.temperature_trawl);
  safe_release(top.catch_trawl);
  safe_release(top.time);
  safe_release(top.coord);
  safe_release(top.speed);
  safe_release(top.heading);
  safe_release(s.top);
  safe_release(s.screenshot);
  safe_release(s.notice);
  safe_release(s.sounder);
  // The root frame before the tooltip: the frequency panels it lets go of
  // hide the tooltip through their plain pointer to it.
  safe_release(s.root);
  // Every panel that was given the tooltip with set_tooltip_ctrl has been let go of by this point.
  safe_release(s.tooltip);
}

} // namespace s_core
