/*
 * Sets up one echo channel view and its alarm banner and fills the view with synthetic echo lines.
 * The constructor first configures the view: palette and gain, a depth scale built from the table
 * below, the grid, fonts and the cursor line. It then feeds 720 generated lines through the view,
 * drawing queued texture work to `surface` every twelve lines. Finally it shows the last bottom
 * depth and builds the alarm banner. The destructor releases the banner before the view.
 */
#include "tests/support/channel_scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/echo_synth.h"

namespace s_core::s_test {
using namespace s_gui;

namespace {

constexpr double depth_table[] = {5, 10, 15, 20, 30, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000};
// Index 6 of depth_table is 60; the same entry is later handed to picture_scene as the window
// depth in whole metres.
constexpr uint8_t range_index = 6; // 60 m
constexpr int lines = 720;

// A listener that ignores alarms. The single namespace-scope `quiet` serves every scene's banner
// and outlives each one.
struct s_no_alarm_sound final : i_alarm_listener {
  void on_alarm_shown(int) override {}
};
s_no_alarm_sound quiet;

} // namespace

s_theme_names s_channel_scene::theme_names() {
  return {{}, {L"sns_font_18", L"sns_font_36", L"sns_font_72"}, {}};
}

s_channel_scene::s_channel_scene(s_resources::i_theme_mgr& theme, s_graph::i_double_buffer* surface) {
  // m_pool is declared before m_view, so it is built first and is still alive when the destructor
  // body releases the view.
  m_view = new s_gui_snd_ch(&m_pool, 5);
  m_view->palette_bar()->color_table()->select_scheme("white_theme");
  m_view->palette_bar()->rebuild();
  // The gain must be set before gain_factor is read, so the texture data and the a-scope pick up
  // the new factor.
  m_view->palette_bar()->set_gain(10);
  m_view->texture_data()->set_gain(m_view->palette_bar()->gain_factor());
  m_view->ascope()->set_gain_factor(m_view->palette_bar()->gain_factor());

  s_scale_config depth;
  std::copy(std::begin(depth_table), std::end(depth_table), depth.ranges);
  // Matches the table's sixteen entries; a different table length needs a matching count.
  depth.range_count = 16;
  depth.max_shift = 1000;
  depth.key = 1;
  m_view->add_depth_scale(depth, 0);
  s_gui_grid_panel* grid = m_view->grid();
  grid->set_range_index(range_index);
  m_view->apply_scheme_colors();
  s_graph::i_font* small = theme.get_font(L"sns_font_18");
  grid->set_scale_font(1, small);
  grid->set_scale_unit(1, L"m");
  m_view->label()->set_font(small);
  m_view->label()->set_text(L"38 kHz");
  m_view->depth_digits()->set_depth_font(theme.get_font(L"sns_font_72"));
  m_view->depth_digits()->set_big_font(theme.get_font(L"sns_font_36"));
  m_view->depth_digits()->set_unit(L"m");
  m_view->show_ascope(true);
  m_view->set_size(width, height);
  grid->toggle_cursor_line();
  const s_point cursor{0, int(grid->get_height() * 0.3)};
  grid->set_cursor_line_at(&cursor);

  // The lines as the frequency panel writes them in white-line mode, one
  // value per centimetre of the 60 m window, two a second.
  const s_echo_synth synth(11);
  std::vector<uint16_t> cm;
  double bottom_m = 0;
  for (int ping = 0; ping < lines; ++ping) {
    const s_synth_line scene = picture_scene(ping, lines, uint32_t(depth_table[range_index]));
    bottom_m = scene.bottom_m;
    synth.line(scene, uint32_t(ping), cm);
    m_view->put_line_white(bottom_m, unsigned(cm.size()), cm.data());
    m_view->mark_bottom(2, bottom_m);
    m_view->commit_line();
    // Adds the mark once, on the column just committed.
    if (ping == 500)
      m_view->add_mark(uint32_t(m_view->texture_data()->texture_width() - 1)); // the newest column
    m_view->timeline()->on_tick(500);
    // Draws after pings 11, 23, …, 719, which is sixty draws; the last ping, 719, draws too, so no
    // line is left queued when the loop ends.
    if (ping % 12 == 11)
      m_view->texture_data()->draw(surface); // takes what is queued
  }
  // Rounds to two decimals, for example 42.347 becomes 4234.7, then 4235, then 42.35.
  m_view->depth_digits()->set_depth(std::round(bottom_m * 100) / 100);

  // The panel's banner in its corner: the depth alarm it has just raised.
  m_banner = new s_gui_alarm(&quiet);
  m_banner->set_font(small);
  const tpl_s_color<uint8_t> text = m_view->alarm_text_color(), outline = m_view->alarm_outline_color();
  m_banner->set_text_color(&text, 0);
  m_banner->set_outline_color(&outline, 0);
  m_banner->set_background_color(m_view->alarm_background_color());
  m_banner->add_entry(1, 0);
  m_banner->set_entry_text(1, L"Depth < 45 m");
  m_banner->set_pos(10, 35);
  m_banner->set_size(150, 60);
  m_banner->raise(1);
}

s_channel_scene::~s_channel_scene() {
  safe_release(m_banner);
  safe_release(m_view);
}

} // namespace s_core::s_test
