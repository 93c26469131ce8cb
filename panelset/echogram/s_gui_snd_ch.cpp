#include "panelset/echogram/s_gui_snd_ch.h"

#include <algorithm>
#include <climits>
#include <new>

#include "panelset/echogram/scheme_color.h"
#include "panelset/echogram/view_overlays.h"

namespace s_core::s_gui {
using namespace s_graph;

s_gui_snd_ch::s_gui_snd_ch(i_storage_draw_texture_data* pool, uint8_t timeline_height,
                           const s_texture_factory& textures)
    : m_timeline_height(timeline_height) {
  try {
    build(pool, textures);
  } catch (...) {
    release_parts();
    throw;
  }
}

s_gui_snd_ch::~s_gui_snd_ch() {
  release_parts();
}

void s_gui_snd_ch::build(i_storage_draw_texture_data* pool, const s_texture_factory& textures) {
  set_dock_sizes(m_timeline_height, 0, bar_width, ascope_width);

  m_bar = new s_gui_pallete_panel(textures);
  add_docked_ctrl(m_bar, dock_left, 0, 0, false, bar_width, 5, bar_width, 5);

  m_ascope = new s_gui_ascope_panel(textures);
  m_ascope->set_palette(m_bar->color_table(), m_bar->palette());
  m_ascope->set_gain_factor(m_bar->gain_factor());
  add_docked_ctrl(m_ascope, dock_right, 0, 0, false, ascope_width, 5, ascope_width, 5);
  m_ascope->set_visible(false);

  m_holder = pool ? pool->acquire() : nullptr;
  if (!m_holder)
    throw s_gui_snd_ch_exeption("Cannot create 'p_echo_panel'");
  m_holder->set_palette(m_bar->color_table(), m_bar->palette());
  m_holder->set_gain(m_bar->gain_factor());
  add_docked_ctrl(m_holder, dock_fill, 0, 0, false, 5, 5, 5, 5);
  // Docked before the holder, the a-scope is painted first: a pass over
  // both opens there.
  if (auto* cover = dynamic_cast<i_paint_cover*>(m_holder))
    m_ascope->set_left_cover(cover);

  if (m_timeline_height) {
    m_timeline = new (std::nothrow) s_gui_timeline_panel();
    if (!m_timeline)
      throw s_gui_snd_ch_exeption("Cannot create 'p_time_panel'");
    add_docked_ctrl(m_timeline, dock_top, 0, 0, false, 5, 5, 5, m_timeline_height);
  }

  // Over the holder, placed by on_size; not docked.
  m_grid = new s_gui_grid_panel();
  add_ctrl(m_grid);
  // Rotated as lines come in, the dots could be drawn beside the columns of
  // a line before or after theirs, and stay so once the lines stop.
  m_grid->follow_lines([holder = m_holder] { return holder->lines_shown(); });

  // Drawn by draw_over, not children.
  m_digits = new s_gui_depth_digit_panel();
  m_label = new s_gui_label();
  m_label->set_flag(0);
  m_label->set_align_h(-1);
  m_label->set_align_v(0);
  m_label->set_margins(0, 0, 0, 0);
  m_label->set_fit(true);
  m_label->set_fit_min_scale(caption_min_scale);
  m_caption_text = m_label->text_color(0);
  m_caption_outline = m_label->outline_color(0);

  apply_scheme_colors();
  note_widths();
}

void s_gui_snd_ch::release_parts() {
  if (m_ascope)
    m_ascope->set_left_cover(nullptr); // the holder may go first
  safe_release(m_timeline);
  safe_release(m_label);
  safe_release(m_digits);
  safe_release(m_grid);
  safe_release(m_holder);
  safe_release(m_ascope);
  safe_release(m_bar);
}

void s_gui_snd_ch::resample(unsigned count, const uint16_t* line) {
  m_resampler.resample(line, count);
  if (m_ascope_shown.load(std::memory_order_relaxed))
    m_ascope->set_line(m_resampler.data, rows);
}

bool s_gui_snd_ch::row_of(double depth, int* row) const {
  const s_scale_window window = m_grid->window();
  if (!(depth >= window.start()) || !(window.range > 0))
    return false;
  // Held at the last row's end before it becomes an int: a bottom far below
  // a shallow window lies thousands of rows down.
  *row = int(std::min((depth - window.start()) / window.range * rows, double(rows)));
  return true;
}

void s_gui_snd_ch::put_line(unsigned count, const uint16_t* line) {
  resample(count, line);
  m_holder->put_line(m_resampler.data, rows);
}

void s_gui_snd_ch::put_line_white(double bottom, unsigned count, const uint16_t* line) {
  resample(count, line);
  int d = 0;
  if (!row_of(bottom, &d)) {
    m_holder->put_line(m_resampler.data, rows);
    return;
  }
  const uint16_t* values = m_resampler.data;
  m_holder->put_line_part(0, values, d);
  if (d + band_rows <= rows - 1) {
    m_holder->fill_line_part(d, 0, band_rows);
    m_holder->put_line_part(d + band_rows, values + d, rows - band_rows - d);
  } else if (d < rows) {
    // The band reaches the last row: it is cut there, and no row keeps what
    // an earlier line left in it.
    m_holder->fill_line_part(d, 0, rows - d);
  }
}

void s_gui_snd_ch::mark_bottom(int rows_marked, double bottom) {
  int d = 0;
  if (row_of(bottom, &d))
    m_holder->fill_line_part(d, 1, rows_marked);
}

void s_gui_snd_ch::clear_line() {
  m_holder->clear_line();
  m_ascope->clear();
}

bool s_gui_snd_ch::commit_line() {
  if (!m_holder->commit_line())
    return false;
  m_grid->shift_marks(-1);
  if (m_timeline)
    m_timeline->on_line();
  return true;
}

void s_gui_snd_ch::note_line_time(uint64_t stamp) {
  if (m_line_time.jumped(stamp)) {
    m_jump_pending = true;
    m_window_changed.reset(); // the time of a change before it means nothing now
  }
  // A new range or shift: the columns before stay at the scale they were
  // drawn at, so the join is marked.
  const s_scale_window window = m_grid->window();
  if (m_line_window && (window.start() != m_line_window->start() || window.range != m_line_window->range)) {
    m_jump_pending = true;
    m_window_changed = stamp;
  }
  m_line_window = window;
  m_line_stamp = stamp;
}

bool s_gui_snd_ch::settling() const {
  return m_window_changed && m_line_stamp - *m_window_changed < settle_pause;
}

bool s_gui_snd_ch::commit_jump_mark() {
  if (!m_jump_pending || !m_holder->commit_jump_mark())
    return false;
  m_jump_pending = false;
  m_grid->shift_marks(-1);
  if (m_timeline)
    m_timeline->on_line();
  return true;
}

void s_gui_snd_ch::add_mark(unsigned index) {
  const int64_t width = m_holder_width.load(std::memory_order_relaxed);
  const int64_t x = int64_t(index) + width - m_texture_width.load(std::memory_order_relaxed);
  if (x >= 0 && x <= width)
    m_grid->add_mark(int(x), int(std::min<int64_t>(int64_t(index) + 200, INT32_MAX)));
}

void s_gui_snd_ch::show_ascope(bool show) {
  m_ascope_wanted = show;
  if (!fit_ascope(get_width()))
    return;
  update_layout();
  place_parts();
}

// A view too narrow for its echogram beside the a-scope shows the echogram
// alone (with its depth over it); the a-scope comes back with the room. A
// view not laid out yet (no width) keeps the operator's choice.
bool s_gui_snd_ch::fit_ascope(int width) {
  const bool room = width <= 0 || width - bar_width - ascope_width >= least_echogram;
  const bool show = m_ascope_wanted && room;
  if (show == m_ascope->is_visible())
    return false;
  m_ascope->set_visible(show);
  m_ascope_shown.store(show, std::memory_order_relaxed);
  return true;
}

void s_gui_snd_ch::add_depth_scale(const s_scale_config& config, double shift) {
  m_grid->add_scale(&config, 0, false, shift);
}

void s_gui_snd_ch::set_ping_filter(int filter) {
  m_ping_filter = filter;
  m_holder->set_ping_filter(filter);
}

// A name the scheme lacks leaves that colour as it was.
void s_gui_snd_ch::apply_scheme_colors() {
  s_colors::i_dyn_color_tbl* table = m_bar->color_table();
  const auto named = [table](const wchar_t* name, const tpl_s_color<uint8_t>& kept) {
    return scheme_color(table, name, kept);
  };
  m_grid->apply_scheme_colors(table);
  m_ascope->set_line_color(m_grid->line_color());
  m_digits->set_colors(named(L"text", m_digits->text_color()),
                       named(L"conture_text", m_digits->outline_color()));
  m_caption_text = named(L"text", m_caption_text);
  m_caption_outline = named(L"conture_text", m_caption_outline);
  color_caption();

  m_alarm_text = named(L"text_alarm", m_alarm_text);
  m_alarm_outline = named(L"conture_text_alarm", m_alarm_outline);
  m_alarm_background = named(L"alarm_background", m_alarm_background);

  if (m_timeline)
    m_timeline->set_colors(named(L"bkg", m_timeline->background_color()),
                           named(L"line", m_timeline->bar_color()));
  invalidate();
}

void s_gui_snd_ch::color_caption() {
  const tpl_s_color<uint8_t> text = m_lost ? greyed(m_caption_text) : m_caption_text;
  const tpl_s_color<uint8_t> outline = m_lost ? greyed(m_caption_outline) : m_caption_outline;
  m_label->set_text_color(&text, 0);
  m_label->set_outline_color(&outline, 0);
}

void s_gui_snd_ch::set_lost(bool lost) {
  if (lost == m_lost)
    return;
  m_lost = lost;
  color_caption();
  if (lost)
    m_ascope->clear();
}

void s_gui_snd_ch::note_widths() {
  m_holder_width.store(m_holder->get_width(), std::memory_order_relaxed);
  m_texture_width.store(m_holder->texture_width(), std::memory_order_relaxed);
}

void s_gui_snd_ch::place_parts() {
  const int w = m_holder->get_width(), h = m_holder->get_height();
  const int left = m_bar->get_width();
  m_grid->set_pos(left, m_timeline_height);
  m_grid->set_size(w, h);
  if (m_timeline)
    m_timeline->set_right_margin(m_ascope->is_visible() ? m_ascope->get_width() : 0);
  place_texts();
  note_widths();
}

// The caption and the depth are shown whatever the view's width, smaller or
// cut where it is narrow, and never over the scale's labels or the cursor
// line's value (view_overlays.h). Where the echogram is too narrow for the
// labels beside them, the labels stand over the a-scope's right side, and the
// caption and the depth may reach over its left; where that leaves the depth
// too little, it takes the view's whole width, the labels in its band giving
// way.
void s_gui_snd_ch::place_texts() {
  const int w = m_grid->get_width(), h = m_grid->get_height();
  const int left = m_bar->get_width();
  s_overlay_room room;
  room.width = w;
  room.height = h;
  room.label_column = m_ascope->is_visible() || w > 119 ? s_gui_digit_panel::label_column : 0;
  room.beyond = m_ascope->is_visible() ? m_ascope->get_width() : 0;
  room.cursor = m_grid->cursor_text_rect();
  room.caption_top = caption_top;
  room.caption_height = caption_height;
  room.readout_height = int(s_gui_depth_digit_panel::band_height);
  const s_overlay_places places = place_overlays(room);
  m_grid->show_scale_labels(places.labels || places.labels_beyond);
  m_grid->shift_scale_labels(places.labels_beyond ? room.beyond : 0);
  m_grid->keep_scale_labels_above(places.readout_over_labels ? h - room.readout_height : INT_MAX);
  m_labels_beyond = places.labels_beyond;
  if (m_label->get_width() != places.caption_right || !m_label->is_visible()) {
    m_label->set_visible(true);
    m_label->set_pos(left, caption_top);
    m_label->set_size(places.caption_right, caption_height);
  }
  // Never smaller than the scale's labels beside it.
  if (const s_gui_digit_panel* scale = m_grid->scale(1))
    m_digits->set_least_line(scale->line_height());
  const int digits_height = m_bar->get_height();
  if (m_digits->get_width() != places.readout_right || m_digits->get_height() != digits_height) {
    m_digits->set_pos(left, 0);
    m_digits->set_size(places.readout_right, digits_height);
  }
}

void s_gui_snd_ch::on_size(int width, int height) {
  fit_ascope(width); // before the docked parts are laid out
  base::on_size(width, height);
  place_parts();
  if (m_listener)
    m_listener->on_leave();
}

bool s_gui_snd_ch::over_grid(const s_point& p) {
  return contains(*m_grid->get_rect(), p);
}

bool s_gui_snd_ch::on_mouse_move(const s_point* pt, const s_point* prev_pt) {
  const bool taken = base::on_mouse_move(pt, prev_pt);
  if (!m_listener)
    return taken;
  s_point p = *pt;
  to_client(&p);
  if (!over_grid(p)) {
    m_listener->on_leave();
    return taken;
  }
  const int y0 = m_timeline_height;
  const int index =
      p.x - get_width() + m_holder->texture_width() + (m_ascope->is_visible() ? ascope_width : 0);
  const double fraction = get_height() > y0 ? double(p.y - y0) / double(get_height() - y0) : 0.0;
  s_point window = p;
  to_screen(&window);
  m_listener->on_cursor(this, &window, fraction, unsigned(index));
  return taken;
}

bool s_gui_snd_ch::on_lbutton_down(const s_point* pt, unsigned keys) {
  const bool taken = base::on_lbutton_down(pt, keys);
  s_point p = *pt;
  to_client(&p);
  if (m_listener && m_grid->mark_column_on() && over_grid(p)) {
    const int grid_width = m_grid->get_width();
    const int index =
        int(grid_width * m_grid->mark_column_fraction()) + m_holder->texture_width() - grid_width;
    m_listener->on_mark(this, unsigned(index));
  }
  return taken;
}

void s_gui_snd_ch::on_visible_changed(bool visible) {
  if (visible == m_shown)
    return;
  m_shown = visible;
  if (!m_blank_when_shown)
    return;
  if (visible)
    m_holder->clear(); // no old picture comes back
  m_holder->set_visible(visible);
}

void s_gui_snd_ch::on_activate() {
  if (m_listener)
    m_listener->on_activate(this);
}

void s_gui_snd_ch::set_scale_db(uint8_t step) {
  if (m_bar->set_step(step))
    invalidate_echo();
}

void s_gui_snd_ch::set_palette_gain(int8_t gain) {
  m_bar->set_gain(gain);
  const float factor = m_bar->gain_factor();
  m_ascope->set_gain_factor(factor);
  m_holder->set_gain(factor);
  invalidate_echo();
}

void s_gui_snd_ch::set_palette_filter(short level) {
  if (m_bar->set_filter(level))
    invalidate_echo();
}

// The grid and the digits lie over the echogram (place_parts), inside its
// rectangle.
void s_gui_snd_ch::invalidate_echo() {
  m_holder->invalidate();
  if (m_ascope->is_visible())
    m_ascope->invalidate();
  if (m_timeline)
    m_timeline->invalidate();
}

// The palette reaches the texture before any part draws through it: a pass
// that repaints the echogram or the a-scope alone does not draw the bar.
void s_gui_snd_ch::draw(i_double_buffer* surface) {
  m_bar->update_texture();
  base::draw(surface);
}

void s_gui_snd_ch::draw_over(i_double_buffer* surface) {
  note_widths();
  place_texts(); // the cursor line may have moved
  if (is_zoom_shown())
    m_holder->draw_part(surface, &m_grid->zoom().destination(), &m_grid->zoom().source());
  if (m_labels_beyond) {
    // Over the a-scope, which every pass that repaints it paints first.
    surface->push_matrix();
    surface->translate(float(m_grid->get_rect()->x), float(m_grid->get_rect()->y));
    m_grid->draw_shifted_labels(surface);
    surface->pop_matrix();
  }
  m_digits->paint(surface);
  m_label->paint(surface);
  if (is_active()) {
    const s_rect frame{-2, -2, get_width() + 4, get_height() + 3};
    surface->draw_rect(&frame, &m_frame_color, 2, false);
  }
}

} // namespace s_core::s_gui
