/*
 * Lays over a trace or echogram the scale panels, docked left or right and looked up by key, along
 * with dotted grid lines, time marks, a cursor line, a mark column and the magnifier's frame.
 * Calls that take a key reach that key's scale, while the range, shift and window calls reach only
 * depth_scale(). The marks are taken from m_marks into m_columns each time draw_over runs. A left
 * click either grabs the magnifier or toggles the cursor line and puts it at the click. The wheel
 * moves the cursor line by snapped steps, and the mouse moves the mark column. The magnifier and
 * the mark column never show together.
 */
#include "panelset/echogram/s_gui_grid_panel.h"

#include <algorithm>
#include <cmath>

#include "panelset/controls/drawing_thread.h"
#include "panelset/echogram/scheme_color.h"

namespace s_core::s_gui {
using namespace s_graph;

namespace {

constexpr float round_step = 0.1f;

tpl_s_color<uint8_t> with_alpha(tpl_s_color<uint8_t> color, uint8_t alpha) {
  color.a = alpha;
  return color;
}

// The nearest multiple of the step, within 0 .. 1.
double snap(double fraction, double step) {
  // For a fraction of 0.537 and a step of 0.01, the result is round(53.7) * 0.01 = 0.54; 1.02
  // clamps to 1.
  return std::clamp(std::round(fraction / step) * step, 0.0, 1.0);
}

} // namespace

s_gui_grid_panel::s_gui_grid_panel() {
  set_dock_sizes(0, 0, 0, 0);
  // Room for the most marks there can be is reserved up front for the columns taken at each draw.
  m_columns.reserve(s_grid_marks::max_marks);
}

s_gui_grid_panel::~s_gui_grid_panel() {
  for (auto& [key, scale] : m_scales)
    safe_release(scale);
}

void s_gui_grid_panel::add_scale(const s_scale_config* config, uint8_t range_index, bool left, double shift) {
  // A null config, or a key that already has a scale, is ignored, so the first scale for a key
  // stays.
  if (!config || m_scales.count(config->key))
    return;
  auto* scale = new s_gui_digit_panel(*config, range_index, left, shift);
  m_scales[config->key] = scale;
  add_docked_ctrl(scale, left ? dock_left : dock_right, 0, 0, false, 50, 50, 100, 100);
  (left ? m_left_scales : m_right_scales)++;
  // Each side's dock width is scale_width times the number of scales docked on that side.
  set_dock_sizes(-1, -1, m_left_scales * scale_width, m_right_scales * scale_width);
  update_layout();
}

void s_gui_grid_panel::configure_scale(const s_scale_config* config, uint8_t range_index, double shift) {
  // Only the depth scale is reconfigured, whatever key the config carries; its listener is then
  // told with the key the scale holds after the change.
  s_gui_digit_panel* scale = depth_scale();
  if (!config || !scale)
    return;
  scale->configure(*config, range_index, shift);
  if (scale->config().listener)
    scale->config().listener->on_scale_changed(scale->config().key);
}

void s_gui_grid_panel::set_scale_font(uint8_t key, i_font* font) {
  if (s_gui_digit_panel* s = scale(key))
    s->set_font(font);
}

void s_gui_grid_panel::set_scale_colors(uint8_t key, const tpl_s_color<uint8_t>& text,
                                        const tpl_s_color<uint8_t>& outline) {
  if (s_gui_digit_panel* s = scale(key))
    s->set_colors(text, outline);
}

void s_gui_grid_panel::set_scale_unit(uint8_t key, const wchar_t* unit) {
  if (s_gui_digit_panel* s = scale(key))
    s->set_unit(unit);
}

s_gui_digit_panel* s_gui_grid_panel::scale(uint8_t key) const {
  const auto it = m_scales.find(key);
  return it == m_scales.end() ? nullptr : it->second;
}

s_scale_window s_gui_grid_panel::window() const {
  const s_gui_digit_panel* s = depth_scale();
  return s ? s->window() : s_scale_window{};
}

bool s_gui_grid_panel::fraction_of(uint8_t key, double* value) const {
  const s_gui_digit_panel* s = scale(key);
  // False when no scale has the key; otherwise the scale's window decides and converts *value in
  // place.
  return s && s->window().fraction_of(value);
}

bool s_gui_grid_panel::is_downward(uint8_t key) const {
  const s_gui_digit_panel* s = scale(key);
  return s && s->window().downward;
}

bool s_gui_grid_panel::step_range(int8_t step) {
  s_gui_digit_panel* s = depth_scale();
  return s && s->step_range(step);
}

bool s_gui_grid_panel::step_shift(double delta) {
  s_gui_digit_panel* s = depth_scale();
  return s && s->step_shift(delta);
}

bool s_gui_grid_panel::set_shift(double shift) {
  s_gui_digit_panel* s = depth_scale();
  return s && s->set_shift(shift);
}

bool s_gui_grid_panel::set_range_index(uint8_t index) {
  s_gui_digit_panel* s = depth_scale();
  return s && s->set_range_index(index);
}

void s_gui_grid_panel::show_scale_labels(bool show) {
  for (auto& [key, scale] : m_scales)
    scale->show_labels(show);
}

void s_gui_grid_panel::shift_scale_labels(int beyond) {
  for (auto& [key, scale] : m_scales)
    scale->shift_labels(beyond);
}

void s_gui_grid_panel::keep_scale_labels_above(int y) {
  // y is in grid coordinates, so each scale gets it relative to its own top.
  for (auto& [key, scale] : m_scales)
    scale->keep_labels_above(float(y) - float(scale->get_rect()->y));
}

void s_gui_grid_panel::draw_shifted_labels(i_double_buffer* surface) {
  for (auto& [key, scale] : m_scales) {
    // Each scale draws its labels in its own coordinates; the push and pop keep the translation
    // from reaching the next scale.
    surface->push_matrix();
    surface->translate(float(scale->get_rect()->x), float(scale->get_rect()->y));
    scale->draw_labels(surface);
    surface->pop_matrix();
  }
}

std::optional<s_rect> s_gui_grid_panel::cursor_text_rect() const {
  std::optional<s_rect> all;
  // The union of the scales' cursor texts in grid coordinates: {10,5,20,10} and {40,0,10,10} give
  // {10,0,40,15}. It is empty when no scale shows one.
  for (const auto& [key, scale] : m_scales) {
    std::optional<s_rect> r = scale->cursor_text_rect();
    if (!r)
      continue;
    r->x += scale->get_rect()->x;
    r->y += scale->get_rect()->y;
    if (!all) {
      all = r;
      continue;
    }
    const int right = std::max(all->x + all->width, r->x + r->width);
    const int bottom = std::max(all->y + all->height, r->y + r->height);
    all->x = std::min(all->x, r->x);
    all->y = std::min(all->y, r->y);
    all->width = right - all->x;
    all->height = bottom - all->y;
  }
  return all;
}

void s_gui_grid_panel::toggle_cursor_line() {
  m_cursor_on = !m_cursor_on;
  for (auto& [key, scale] : m_scales)
    scale->show_cursor_text(m_cursor_on);
  invalidate();
}

void s_gui_grid_panel::set_cursor_fraction(double fraction) {
  m_cursor_fraction = fraction;
  for (auto& [key, scale] : m_scales)
    scale->set_cursor_fraction(fraction);
  invalidate();
}

void s_gui_grid_panel::set_cursor_line_at(const s_point* pt) {
  if (!m_cursor_on || !pt || get_height() <= 0)
    return;
  // The step is a fiftieth of a grid division. With 4 lines, step is 0.005, and a click at y 123
  // of 400 gives 0.3075, which snaps to 0.31.
  const double step = 1.0 / (std::max(m_line_count, 1) * 50.0);
  set_cursor_fraction(snap(double(pt->y) / get_height(), step));
}

void s_gui_grid_panel::move_cursor_line(int16_t delta, double divisions) {
  if (!m_cursor_on || !(divisions > 0))
    return;
  const double step = 1.0 / (std::max(m_line_count, 1) * divisions);
  // A wheel delta of zero or less moves the line one step down, and a positive one moves it up.
  // Snapping keeps it on the step grid and within 0 to 1.
  set_cursor_fraction(snap(m_cursor_fraction + (delta <= 0 ? step : -step), step));
}

void s_gui_grid_panel::apply_scheme_colors(s_colors::i_dyn_color_tbl* table) {
  m_line_color = scheme_color(table, L"line", m_line_color);
  const wchar_t* const graphs[] = {L"graph_1", L"graph_2", L"graph_3"};
  // Keys 1 to 3 take "graph_1" to "graph_3" for their text and all of them "conture_graph_1" for
  // their outline; keys with no scale are skipped.
  for (uint8_t key = 1; key <= 3; ++key)
    if (s_gui_digit_panel* s = scale(key))
      s->set_colors(scheme_color(table, graphs[key - 1], s->text_color()),
                    scheme_color(table, L"conture_graph_1", s->outline_color()));
  invalidate();
}

void s_gui_grid_panel::set_zoom(bool on) {
  m_zoom_on = on;
  // The magnifier and the mark column exclude each other: turning one on turns the other off.
  if (on) {
    m_mark_column_on = false;
    // The magnifier is centred only the first time it is turned on; later it opens where it was
    // left.
    if (m_zoom_never_shown) {
      m_zoom_never_shown = false;
      center_zoom();
    }
  }
  invalidate();
}

bool s_gui_grid_panel::is_zoom_shown() {
  // The frame is drawn only when the grid is at least the magnifier's destination size both ways.
  return m_zoom_on && get_width() >= s_zoom_window::destination_size &&
         get_height() >= s_zoom_window::destination_size;
}

void s_gui_grid_panel::center_zoom() {
  m_zoom.center(get_width(), get_height());
  invalidate();
}

void s_gui_grid_panel::set_mark_column(bool on) {
  m_mark_column_on = on;
  if (on)
    m_zoom_on = false;
  invalidate();
}

void s_gui_grid_panel::invalidate() {
  s_gui_ctrls_mgr::invalidate();
  // On the drawing thread, a strip mark_overdraw wide on each side outside the grid is repainted
  // too, where the marks' caps can reach (a cap at column 0 starts at x -2).
  if (!on_drawing_thread())
    return;
  const int h = get_height();
  invalidate_part({-mark_overdraw, 0, mark_overdraw, h});
  invalidate_part({get_width(), 0, mark_overdraw, h});
}

void s_gui_grid_panel::draw_mark(i_double_buffer* surface, int column) {
  const int h = get_height();
  // A full-height line with a 5 by 6 cap centred on the column at the top and at the bottom.
  const s_point top{column, 0}, bottom{column, h};
  surface->draw_line(&top, &bottom, &m_line_color, 1, false);
  const s_rect cap_top{column - 2, 0, 5, 6}, cap_bottom{column - 2, h - 6, 5, 6};
  surface->fill_gradient_rect(&cap_top, &m_line_color, &m_line_color);
  surface->fill_gradient_rect(&cap_bottom, &m_line_color, &m_line_color);
}

// Over the scales: the dotted lines, the marks, the cursor line, the mark
// column and the magnifier's frame (its picture is the channel view's).
void s_gui_grid_panel::draw_over(i_double_buffer* surface) {
  const int w = get_width(), h = get_height();
  const uint16_t pattern = line_pattern();
  if (m_line_count > 0) {
    // With h 400 and 4 lines, lines are drawn at y 0, 100, 200 and 300: one at the top, none at
    // the bottom.
    const float step = float(h) / float(m_line_count);
    float y = 0;
    for (int i = 0; i < m_line_count; ++i, y += step) {
      const s_point a{0, int(y)}, b{w, int(y)};
      surface->draw_stipple_line(&a, &b, &m_line_color, pattern, 1, false);
    }
  }
  m_marks.take(m_columns);
  for (int column : m_columns)
    if (column >= 0)
      draw_mark(surface, column);
  if (m_cursor_on) {
    const int y = int(h * m_cursor_fraction);
    const s_point a{0, y}, b{w, y};
    surface->draw_line(&a, &b, &m_line_color, 1, false);
  }
  if (m_mark_column_on)
    draw_mark(surface, int(w * m_mark_fraction));
  if (is_zoom_shown()) {
    surface->draw_rect(&m_zoom.source(), &m_line_color, 1, false);
    surface->fill_gradient_rect(&m_zoom.frame(), &m_line_color, &m_line_color);
    // The source is veiled while a handle is grabbed or the source is being moved.
    if (m_zoom.active_handle() != s_zoom_window::no_handle || m_zoom.moving_source()) {
      const tpl_s_color<uint8_t> veil = with_alpha(m_line_color, 50);
      surface->fill_gradient_rect(&m_zoom.source(), &veil, &veil);
    }
    const tpl_s_color<uint8_t> handle = with_alpha(m_line_color, 100);
    for (int k = 0; k < 4; ++k)
      surface->fill_round_rect(&m_zoom.handle(k), 2, round_step, &handle, &handle);
  }
}

bool s_gui_grid_panel::on_lbutton_down(const s_point* pt, unsigned keys) {
  s_point p = *pt;
  to_client(&p);
  // A press the magnifier takes goes no further.
  if (m_zoom_on && m_zoom.press(p)) {
    invalidate();
    return true;
  }
  // The cursor line is toggled only when the base handled the click and the mark column is off; it
  // is then placed at the click if it is on.
  if (base::on_lbutton_down(pt, keys) && !m_mark_column_on)
    toggle_cursor_line();
  set_cursor_line_at(&p);
  return true;
}

bool s_gui_grid_panel::on_lbutton_up(const s_point* pt, unsigned keys) {
  // The end of a magnifier drag takes the release before the base sees it.
  if (m_zoom.release()) {
    invalidate();
    return true;
  }
  return base::on_lbutton_up(pt, keys);
}

bool s_gui_grid_panel::on_mouse_move(const s_point* pt, const s_point* prev_pt) {
  s_point p = *pt;
  to_client(&p);
  const int w = get_width(), h = get_height();
  if (m_mark_column_on && w > 0) {
    // The mark column follows the pointer's x, as a fraction clamped to 0 to 1.
    m_mark_fraction = std::clamp(double(p.x) / w, 0.0, 1.0);
    invalidate();
  }
  // The motion is taken from the raw points; a difference is the same in client coordinates.
  const s_point motion{pt->x - prev_pt->x, pt->y - prev_pt->y};
  if (m_zoom.drag(p, motion, w, h)) {
    invalidate();
    return true;
  }
  return base::on_mouse_move(pt, prev_pt);
}

bool s_gui_grid_panel::on_mouse_wheel(const s_point* pt, int delta, unsigned keys) {
  // The cursor moves only when the base did not take the wheel: 20 divisions per grid step, 200
  // with shift, and the delta is clamped to the int16_t range. The wheel is always reported
  // handled.
  if (!base::on_mouse_wheel(pt, delta, keys))
    move_cursor_line(int16_t(std::clamp(delta, -32768, 32767)), keys == mk_shift ? 200 : 20);
  return true;
}

void s_gui_grid_panel::on_size(int width, int height) {
  base::on_size(width, height);
  m_zoom.keep_inside(width, height);
  // Marks move by the change in width: growing from 600 to 650 moves each one 50 columns right.
  m_marks.shift(width - m_previous_width);
  m_previous_width = width;
}

} // namespace s_core::s_gui
