/*
 * Keeps one depth-scale column: a copy of the configuration, the range index and the shift. Every
 * change holds the shift under top_shift, then publish copies the window under m_window_lock for
 * other threads, then layout formats the six labels and the cursor value and places them. The
 * operator's wheel steps also call notify. layout needs a font to position the texts, but formats
 * the strings without one. When the labels are shifted out of the panel, its own draw skips them
 * and another control calls draw_labels.
 */
#include "panelset/echogram/s_gui_digit_panel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "panelset/controls/drawing_thread.h"
#include "platform/wformat.h"

namespace s_core::s_gui {
using namespace s_graph;

namespace {

// This is the length cap passed to format_wide for each label and for the cursor text.
constexpr size_t text_limit = 63;
constexpr int shifted_margin = 3; // right of labels moved beyond the panel

// Within low .. high, low winning when they cross.
double hold(double value, double low, double high) {
  // When max_end pulls top_shift below min_shift, min_shift wins: low 0 with high -5 gives 0.
  return std::max(low, std::min(value, high));
}

std::unique_ptr<i_text> make_text() {
  // Throwing here keeps each text non-null, and the rest of the class dereferences them unchecked.
  std::unique_ptr<i_text> text(create_text());
  if (!text)
    throw std::bad_alloc();
  return text;
}

} // namespace

s_gui_digit_panel::s_gui_digit_panel(const s_scale_config& config, uint8_t range_index, bool left,
                                     double shift)
    : m_cursor(make_text()), m_left(left) {
  for (auto& label : m_labels)
    label = make_text();
  configure(config, range_index, shift);
}

s_gui_digit_panel::~s_gui_digit_panel() {
  // Releases the reference that set_font took.
  safe_release(m_font);
}

void s_gui_digit_panel::configure(const s_scale_config& config, uint8_t range_index, double shift) {
  m_config = config;
  // Capping the count keeps every ranges[m_range_index] inside the table.
  m_config.range_count = std::min<uint8_t>(config.range_count, s_scale_config::max_ranges);
  // Terminating both formats keeps format_wide inside their buffers.
  m_config.cursor_format[s_scale_config::format_length - 1] = 0;
  m_config.label_format[s_scale_config::format_length - 1] = 0;
  const int count = m_config.range_count;
  if (range_index < count)
    m_range_index = range_index;
  else
    m_range_index = uint8_t(std::max(0, std::min<int>(m_range_index, count - 1)));
  // top_shift reads m_range_index, so the index has to be settled first.
  m_shift = hold(shift, m_config.min_shift, top_shift());
  publish();
  layout();
}

bool s_gui_digit_panel::set_shift(double shift) {
  // The negated test also rejects NaN; a shift within max_shift may still be lowered to top_shift.
  if (!(shift >= m_config.min_shift && shift <= m_config.max_shift))
    return false;
  m_shift = hold(shift, m_config.min_shift, top_shift());
  publish();
  layout();
  return true;
}

bool s_gui_digit_panel::set_range_index(uint8_t index) {
  // With no ranges every index is rejected.
  if (index >= m_config.range_count)
    return false;
  m_range_index = index;
  m_shift = hold(m_shift, m_config.min_shift, top_shift());
  publish();
  layout();
  return true;
}

bool s_gui_digit_panel::step_range(int step) {
  const int count = m_config.range_count;
  if (count == 0)
    return false;
  // The listener is told even when the clamp leaves the index unchanged.
  m_range_index = uint8_t(std::clamp(int(m_range_index) + step, 0, count - 1));
  m_shift = hold(m_shift, m_config.min_shift, top_shift());
  publish();
  layout();
  notify();
  return true;
}

bool s_gui_digit_panel::step_shift(double delta) {
  m_shift = hold(m_shift + delta, m_config.min_shift, top_shift());
  publish();
  layout();
  notify();
  return true;
}

double s_gui_digit_panel::top_shift() const {
  // For example, max_end 500 with a range of 200 caps the shift at 300, so shift + range never
  // exceeds 500; the negated test also covers NaN.
  if (!(m_config.max_end > 0) || !m_config.downward || !m_config.range_count)
    return m_config.max_shift;
  return std::min(m_config.max_shift, m_config.max_end - m_config.ranges[m_range_index]);
}

void s_gui_digit_panel::notify() {
  if (m_config.listener)
    m_config.listener->on_scale_changed(m_config.key);
}

void s_gui_digit_panel::set_font(i_font* font) {
  if (!font)
    return;
  // Taking the new reference before releasing the old keeps a font passed in again alive.
  font->add_ref();
  safe_release(m_font);
  m_font = font;
  for (auto& label : m_labels)
    label->set_font(font);
  m_cursor->set_font(font);
  layout();
}

float s_gui_digit_panel::line_height() const {
  return m_font ? m_font->line_height() : 0;
}

void s_gui_digit_panel::set_colors(const tpl_s_color<uint8_t>& text, const tpl_s_color<uint8_t>& outline) {
  m_text_color = text;
  m_outline_color = outline;
  // Colours need only a repaint, not a layout.
  invalidate();
}

void s_gui_digit_panel::set_unit(const wchar_t* unit) {
  m_unit = unit ? unit : L"";
  // The unit appears only in the cursor string; while that is hidden the string is refreshed when
  // show_cursor_text lays out.
  if (m_show_cursor)
    layout();
}

void s_gui_digit_panel::set_cursor_fraction(double fraction) {
  m_cursor_fraction = fraction;
  if (m_show_cursor)
    layout();
}

void s_gui_digit_panel::show_cursor_text(bool show) {
  m_show_cursor = show;
  layout();
}

s_scale_window s_gui_digit_panel::window() const {
  std::lock_guard lock(m_window_lock);
  return m_window;
}

void s_gui_digit_panel::publish() {
  s_scale_window window;
  window.shift = m_shift;
  // A table with no ranges publishes a range of 0.
  window.range = m_config.range_count ? m_config.ranges[m_range_index] : 0;
  window.range_index = m_range_index;
  window.downward = m_config.downward;
  // The window is built outside the lock, so the lock covers only the copy.
  std::lock_guard lock(m_window_lock);
  m_window = window;
}

void s_gui_digit_panel::layout() {
  const double range = m_config.range_count ? m_config.ranges[m_range_index] : 0;
  // Six labels span five intervals.
  const int n = label_count - 1;
  double first = 0, end = 0, step = 0, value = 0;
  // With shift 10 and range 100 the labels read 10, 30 … 110 downward and 90, 70 … -10 upward.
  if (m_config.downward) {
    first = m_shift;
    end = m_shift + range;
    step = range / n;
    value = m_shift;
  } else {
    first = -m_shift;
    end = range - m_shift;
    step = -(range / n);
    value = range - m_shift;
  }
  for (int i = 0; i < label_count; ++i, value += step)
    m_strings[i] = s_platform::format_wide(text_limit, m_config.label_format, value);
  // The fraction counts from the top. Upward with shift 10 and range 100 at fraction 0.25, f is
  // 0.75, giving -10 + 0.75 * 100 = 65, which matches the labels there.
  const double f = m_config.downward ? m_cursor_fraction : 1 - m_cursor_fraction;
  m_cursor_string =
      s_platform::format_wide(text_limit, m_config.cursor_format, first + f * (end - first), m_unit.c_str());
  // Without a font the strings are still formatted, so label() and cursor_text() stay current.
  if (!m_font) {
    invalidate();
    return;
  }

  for (int i = 0; i < label_count; ++i)
    place(*m_labels[i], m_strings[i]);
  place(*m_cursor, m_cursor_string);
  const float line = m_font->line_height();
  const float height = float(get_height());
  // The label column at the panel's outer edge, however wide the grid left
  // the panel. Moved over what lies beyond (the a-scope, its line down the
  // middle), each label ends a margin short of the outer edge there, on a
  // whole pixel.
  const auto x_of = [&](int i) {
    // Left: the box reaches from label_column - text_box to label_column.
    if (m_left)
      return float(label_column - text_box);
    if (m_labels_shift == 0)
      return float(get_width() - label_column);
    // For example, a width of 300, a shift of 40 and a text 25.3 wide give 340 - 3 - 26 = 311.
    return float(get_width() + m_labels_shift - shifted_margin) - std::ceil(m_labels[i]->text_width());
  };
  for (int i = 0; i < label_count; ++i)
    m_labels[i]->move_to(x_of(i), label_top(i));
  const float cursor = float(m_cursor_fraction);
  m_cursor->move_to(0, height * cursor - line * (cursor >= 0.5f ? 1.5f : 0.3f));
  invalidate();
  // Shifted labels lie outside the panel, so that strip is invalidated as well, but only on the
  // drawing thread.
  if (m_labels_shift > 0 && on_drawing_thread())
    invalidate_part({get_width(), 0, m_labels_shift, get_height()});
}

// The first label just under the top, each other one just above its grid
// line.
float s_gui_digit_panel::label_top(int i) {
  // With a height of 300 and a line of 16, label 0 sits at -4.8 and label 1 at 60 - 24 = 36.
  const float line = m_font->line_height();
  if (i == 0)
    return -0.3f * line;
  return float(i) * float(get_height()) / float(label_count - 1) - 1.5f * line;
}

void s_gui_digit_panel::keep_labels_above(float y) {
  if (y == m_labels_end)
    return;
  m_labels_end = y;
  invalidate();
}

void s_gui_digit_panel::shift_labels(int shift) {
  if (shift == m_labels_shift)
    return;
  m_labels_shift = shift;
  layout();
}

std::optional<s_rect> s_gui_digit_panel::cursor_text_rect() const {
  if (!m_show_cursor || !m_font)
    return std::nullopt;
  // The bounds are refreshed before they are read.
  m_cursor->update_bounds();
  const s_rectf b = m_cursor->bounds();
  // A width of zero or NaN gives no rectangle.
  if (!(b.width > 0))
    return std::nullopt;
  // Truncating and adding 1 keeps the fractional edge inside the rectangle.
  return s_rect{int(b.x), int(b.y), int(b.width) + 1, int(b.height) + 1};
}

void s_gui_digit_panel::place(i_text& text, const std::wstring& string) {
  // The box is text_box wide at scale 1; move_to gives the position later.
  const s_rectf box{0, 0, float(text_box), 100};
  text.layout(string.c_str(), &box, 1);
  // The alignment is mirrored between the left and right columns, matching how layout places their
  // boxes.
  text.align_h(m_left ? 1 : -1, 0, float(text_box));
}

void s_gui_digit_panel::draw_labels(i_double_buffer* surface) {
  if (!m_show_labels || !m_font)
    return;
  const float line = m_font->line_height();
  for (int i = 0; i < label_count; ++i)
    if ((i == 0 || i == label_count - 1 || get_height() > 230) && label_top(i) + line <= m_labels_end)
      m_labels[i]->draw_outlined(surface, 0, &m_text_color, &m_outline_color);
}

void s_gui_digit_panel::draw(i_double_buffer* surface) {
  // Shifted labels are left for the control that calls draw_labels.
  if (m_labels_shift == 0)
    draw_labels(surface);
  if (m_show_cursor)
    m_cursor->draw_outlined(surface, 0, &m_text_color, &m_outline_color);
}

bool s_gui_digit_panel::in_label_column(const s_point* pt) {
  s_point p = *pt;
  to_client(&p);
  // Left: x below 47; right: x at or past width - 47.
  return m_left ? p.x < label_column : p.x >= get_width() - label_column;
}

bool s_gui_digit_panel::on_lbutton_down(const s_point* pt, unsigned) {
  // A click in the column is consumed but changes nothing.
  return in_label_column(pt);
}

bool s_gui_digit_panel::on_mouse_wheel(const s_point* pt, int delta, unsigned) {
  if (!in_label_column(pt))
    return false;
  s_point p = *pt;
  to_client(&p);
  // The exact middle row counts as the upper half.
  const bool upper = p.y <= get_height() / 2;
  // On a downward scale the upper half shifts and the lower half steps the range, and the reverse
  // on an upward scale; a delta below 1 steps down.
  if (upper == m_config.downward)
    step_shift(delta < 1 ? -m_config.shift_step : m_config.shift_step);
  else
    step_range(delta < 1 ? -1 : 1);
  return true;
}

void s_gui_digit_panel::on_size(int, int) {
  layout();
}

} // namespace s_core::s_gui
