// The screen's layout as the operator changes it: the buttons' states, the
// control pages and play panels in the strips, the data blocks shown.
#include "viewshell/app/s_shell_screen.h"

namespace s_core {

using namespace s_gui;
using s_app::button_id;
using s_app::e_button;

// Sets the checked state on every buttons panel the screen visits, so the main and options panels
// show one state for the button.
void s_shell_screen::mirror_button(e_button id, bool checked) {
  m_c.screen.for_each_buttons_panel(
      [&](i_gui_buttons_panel* p) { p->set_button_checked(button_id(id), checked); });
}
// Panels that were never made are null and skipped; main_column and main_page both get the change.
void s_shell_screen::enable_button_on_main(e_button id, bool enable) {
  for (i_gui_buttons_panel* p : {m_c.screen.main_column, m_c.screen.main_page})
    if (p)
      p->enable_button(button_id(id), enable);
}
void s_shell_screen::enable_button_on_options(e_button id, bool enable) {
  for (i_gui_buttons_panel* p : {m_c.screen.options_page, m_c.screen.options_column})
    if (p)
      p->enable_button(button_id(id), enable);
}
// The member passed in switches each strip's control panel to a page and returns whether the page
// changed. control_toggle needs that answer: an open panel whose page changed stays open, and any
// other panel toggles. The screen is redrawn once, after both strips.
void s_shell_screen::control_page(bool (i_gui_control_panel::*show_page)()) {
  if (i_gui_control_panel* p = m_c.screen.side_panels.control)
    control_toggle(true, (p->*show_page)());
  if (i_gui_control_panel* p = m_c.screen.top_panels.control)
    control_toggle(false, (p->*show_page)());
  invalidate();
}
// Toggles one strip's control panel and sizes the strip around it: the side strip through its
// extra height, the top strip through its extra width. Opening the panel hides the play panel and
// sets 270 (side) or 310 (top). Closing it shows the play panel again when the strip's options
// panel has the player button checked. Otherwise it sets 190 or 0. For example, closing the top
// strip's panel with the player unchecked sets the extra width to 0.
void s_shell_screen::control_toggle(bool side_strip, bool page_changed) {
  s_data_panels& d = side_strip ? m_c.screen.side_panels : m_c.screen.top_panels;
  i_gui_nav_panel* strip = side_strip ? m_c.screen.side : m_c.screen.top;
  i_gui_control_panel* panel = d.control;
  if (!panel || !strip)
    return;
  auto extra = [&](int side, int top) {
    if (side_strip)
      strip->set_extra_height(side);
    else
      strip->set_extra_width(top);
  };
  if (panel->is_visible()) {
    // A page switch on an open panel keeps it open, with the strip's size unchanged.
    if (page_changed)
      return;
    panel->set_visible(false);
    // The side strip pairs with options_page and the top strip with options_column.
    i_gui_buttons_panel* options = side_strip ? m_c.screen.options_page : m_c.screen.options_column;
    if (options && options->is_button_checked(button_id(e_button::player)) && d.play)
      d.play->set_visible(true);
    else
      extra(190, 0);
  } else {
    panel->set_visible(true);
    if (d.play && d.play->is_visible())
      d.play->set_visible(false);
    extra(270, 310);
  }
}
// Each strip that has a play panel is handled on its own. An open control panel is closed first,
// so the play panel takes its place.
void s_shell_screen::show_play_panels(bool show) {
  for (bool side_strip : {true, false}) {
    s_data_panels& d = side_strip ? m_c.screen.side_panels : m_c.screen.top_panels;
    i_gui_nav_panel* strip = side_strip ? m_c.screen.side : m_c.screen.top;
    if (!strip || !d.play)
      continue;
    const bool control_visible = d.control && d.control->is_visible();
    if (show) {
      // This toggle may set 190 or 0 when no player button is checked; the sizes set below
      // override it.
      if (control_visible)
        control_toggle(side_strip, false);
      d.play->set_visible(true);
      if (side_strip)
        strip->set_extra_height(270);
      else
        strip->set_extra_width(310);
    } else if (!control_visible) {
      // Hiding happens only while no control panel is open, since the strip's size then belongs to
      // the play panel.
      d.play->set_visible(false);
      if (side_strip)
        strip->set_extra_height(190);
      else
        strip->set_extra_width(0);
    }
  }
}
// Checks the button on main_page and then main_column, skipping either one when it is null.
void s_shell_screen::set_button_on_main(e_button id, bool checked) {
  for (i_gui_buttons_panel* p : {m_c.screen.main_page, m_c.screen.main_column})
    if (p)
      p->set_button_checked(s_app::button_id(id), checked);
}
// Each strip lays out its blocks again before the single redraw.
void s_shell_screen::update_strips() {
  for (i_gui_nav_panel* strip : {m_c.screen.side, m_c.screen.top})
    if (strip)
      strip->update_layout();
  invalidate();
}
namespace {

// Sets one block's visibility in both strips; a strip without that block has a null pointer and is
// skipped.
template <class P> void show_both(P* a, P* b, bool visible) {
  for (P* p : {a, b})
    if (p)
      p->set_visible(visible);
}

} // namespace

// In player mode the blocks are shown but the settings keep the operator's own choice, so a
// recording's layout is not saved into the profile.
void s_shell_screen::on_view_nav_blocks(const s_nav_blocks_struct& blocks) {
  if (!m_c.is_player_mode())
    m_c.settings.view.nav_blocks = blocks;
  s_data_panels& a = m_c.screen.side_panels;
  s_data_panels& b = m_c.screen.top_panels;
  show_both(a.time, b.time, blocks.time);
  show_both(a.coord, b.coord, blocks.coordinates);
  show_both(a.speed, b.speed, blocks.speed);
  show_both(a.heading, b.heading, blocks.heading);
  // The inner frame shows while the speed block or the heading block shows.
  if (m_c.screen.inner_frame)
    m_c.screen.inner_frame->set_visible(blocks.speed || blocks.heading);
  update_strips();
}
void s_shell_screen::on_view_snd_blocks(const s_snd_blocks_struct& blocks) {
  if (!m_c.is_player_mode())
    m_c.settings.view.snd_blocks = blocks;
  show_both(m_c.screen.side_panels.temperature_echo, m_c.screen.top_panels.temperature_echo,
            blocks.temperature);
  update_strips();
}
void s_shell_screen::on_view_tw_blocks(const s_trawl_blocks_struct& blocks) {
  if (!m_c.is_player_mode())
    m_c.settings.view.trawl_blocks = blocks;
  s_data_panels& a = m_c.screen.side_panels;
  s_data_panels& b = m_c.screen.top_panels;
  show_both(a.depth_trawl, b.depth_trawl, blocks.depth);
  show_both(a.temperature_trawl, b.temperature_trawl, blocks.temperature);
  show_both(a.catch_trawl, b.catch_trawl, blocks.catches);
  update_strips();
}
// These blocks are stored even in player mode, and no panel changes; only a redraw follows.
void s_shell_screen::on_view_trn_blocks(const s_trn_blocks_struct& blocks) {
  m_c.settings.view.trn_blocks = blocks;
  invalidate();
}
void s_shell_screen::swap_button_columns() {
  // The two columns trade visibility only when both exist. For example, a visible main column
  // becomes hidden and the options column shows. The root is laid out again in any case.
  if (m_c.screen.main_column && m_c.screen.options_column) {
    const bool main_visible = m_c.screen.main_column->is_visible();
    m_c.screen.main_column->set_visible(!main_visible);
    m_c.screen.options_column->set_visible(main_visible);
  }
  if (m_c.screen.root)
    m_c.screen.root->update_layout();
}
// Runs control_toggle with no page change for the side strip and then the top strip. A visible
// panel hides, with the play panel or strip sizes that control_toggle picks.
void s_shell_screen::close_control_panels() {
  control_toggle(true, false);
  control_toggle(false, false);
  invalidate();
}
// Without a root there is nothing to redraw.
void s_shell_screen::invalidate() {
  if (m_c.screen.root)
    m_c.screen.root->invalidate();
}

} // namespace s_core
