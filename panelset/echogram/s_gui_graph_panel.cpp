/*
 * Builds the graph channel from a palette bar, a hidden a-scope placeholder docked right, a
 * texture holder taken from the pool to fill the rest, and an undocked grid laid over the holder
 * and kept at its size. The thread that writes echo lines calls add_segment, which turns two
 * values into holder rows through the grid's scale of a key, and then commit_line, which moves the
 * grid's line pattern and marks along with each committed column. The UI thread does the layout,
 * the colours, the drawing and the active frame, and passes activation on to the listener.
 */
#include "panelset/echogram/s_gui_graph_panel.h"

#include <algorithm>
#include <cstdlib>

namespace s_core::s_gui {
using namespace s_graph;

void s_gui_dummy_ascope_panel::draw(i_double_buffer* surface) {
  const s_rect all{0, 0, get_width(), get_height()};
  surface->fill_gradient_rect(&all, &m_color, &m_color);
}

// A constructor that throws runs no destructor, so the parts build made before the failure are
// released here before the exception goes on.
s_gui_graph_panel::s_gui_graph_panel(i_storage_draw_texture_data* pool, const s_texture_factory& textures) {
  try {
    build(pool, textures);
  } catch (...) {
    release_parts();
    throw;
  }
}

s_gui_graph_panel::~s_gui_graph_panel() {
  release_parts();
}

void s_gui_graph_panel::build(i_storage_draw_texture_data* pool, const s_texture_factory& textures) {
  set_dock_sizes(0, 0, 0, ascope_width);
  m_bar = new s_gui_pallete_panel(textures);

  m_ascope = new s_gui_dummy_ascope_panel();
  add_docked_ctrl(m_ascope, dock_right, 0, 0, false, ascope_width, 5, ascope_width, 5);
  m_ascope->set_visible(false);

  // A null pool and a pool that gives no holder both end in the panel's exception.
  m_holder = pool ? pool->acquire() : nullptr;
  if (!m_holder)
    throw s_gui_graph_panel_exeption("Cannot create 'p_graph_data_panel'");
  m_holder->set_palette(m_bar->color_table(), m_bar->palette());
  add_docked_ctrl(m_holder, dock_fill, 0, 0, false, 5, 5, 5, 5);

  m_grid = new s_gui_grid_panel();
  add_ctrl(m_grid);
  apply_scheme_colors();
}

void s_gui_graph_panel::release_parts() {
  safe_release(m_grid);
  safe_release(m_ascope);
  safe_release(m_holder);
  safe_release(m_bar);
}

void s_gui_graph_panel::add_segment(uint8_t key, int8_t level, double from, double to) {
  double d_fraction = from, e_fraction = to;
  const bool has_d = m_grid->fraction_of(key, &d_fraction);
  const bool has_e = m_grid->fraction_of(key, &e_fraction);
  if (!has_d && !has_e)
    return;
  // With rows 1000, fractions 0.2 and 0.35 give d 200 and e 350, and 160 rows are filled from row
  // 200 (150 plus segment_rows). If only `to` is outside the window and d is 200, then d is at
  // most 500, so e becomes 0 and rows 0 to 210 are filled.
  int d = int(rows * d_fraction), e = int(rows * e_fraction);
  if (!has_d)
    d = e <= rows / 2 ? 0 : rows;
  if (!has_e)
    e = d <= rows / 2 ? 0 : rows;
  m_holder->fill_line_part(std::min(d, e), level, std::abs(d - e) + segment_rows);
}

void s_gui_graph_panel::commit_line() {
  // A column the holder did not commit leaves the pattern and the marks where they are, so they
  // stay in step with the columns actually shown.
  if (!m_holder->commit_line())
    return;
  m_grid->rotate_line_pattern();
  // Each committed column moves every mark one column left.
  m_grid->shift_marks(-1);
}

void s_gui_graph_panel::show_ascope(bool show) {
  if (show == m_ascope->is_visible())
    return;
  m_ascope->set_visible(show);
  update_layout();
  // The grid is not docked, so it must take the holder's new size by hand once the a-scope's place
  // appears or goes.
  m_grid->set_size(m_holder->get_width(), m_holder->get_height());
}

void s_gui_graph_panel::apply_scheme_colors() {
  s_colors::i_dyn_color_tbl* table = m_bar->color_table();
  m_grid->apply_scheme_colors(table);
  tpl_s_color<uint8_t> level0 = m_ascope->color();
  table->color_at(&level0, 0);
  m_ascope->set_color(level0);
  invalidate();
}

void s_gui_graph_panel::on_size(int width, int height) {
  base::on_size(width, height);
  // The grid overlays the holder exactly: same origin and size.
  m_grid->set_pos(m_holder->get_rect()->x, m_holder->get_rect()->y);
  m_grid->set_size(m_holder->get_width(), m_holder->get_height());
}

void s_gui_graph_panel::draw(i_double_buffer* surface) {
  m_bar->update_texture();
  base::draw(surface);
}

void s_gui_graph_panel::draw_over(i_double_buffer* surface) {
  if (!is_active())
    return;
  // The frame lies 2 px outside the panel on the left and top.
  const s_rect frame{-2, -2, get_width() + 4, get_height() + 3};
  surface->draw_rect(&frame, &m_frame_color, 2, false);
}

void s_gui_graph_panel::on_activate() {
  if (m_listener)
    m_listener->on_activate(this);
}

} // namespace s_core::s_gui
