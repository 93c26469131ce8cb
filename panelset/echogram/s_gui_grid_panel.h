#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "panelset/controls/s_gui_ctrls_mgr.h"
#include "panelset/echogram/s_grid_marks.h"
#include "panelset/echogram/s_gui_digit_panel.h"
#include "panelset/echogram/s_zoom_window.h"
#include "shared/export.h"
#include "shared/i_dyn_color_tbl.h"

namespace s_core::s_gui {

// The depth grid that lies over the echogram of a channel view (or the
// trace of a graph channel) with exactly its size and position: dotted
// horizontal lines, the marks of event points, an optional depth cursor
// line, an optional vertical mark column and the magnifier, with scale
// columns docked at its left and right edges (120 pixels each), keyed by a
// byte. Key 1 is the view's depth scale: its window is the view's
// (view_start, view_end, range); the operations without a key act on it, and
// a missing scale gives 0 or false and changes nothing.
//
// Threads: the scales are added by the owner before echo lines flow. The
// window (window, view_start .. is_downward) and the per-line operations
// (add_mark, shift_marks, rotate_line_pattern) may be called from the thread
// that writes echo lines, which only reads the scales' published windows
// and goes through s_grid_marks' lock; everything else is UI thread. Both
// locks are leaves.
class KVR_EXPORT s_gui_grid_panel final : public s_gui_ctrls_mgr<i_gui_ctrl> {
public:
  static constexpr int scale_width = 120;
  static constexpr int mark_overdraw = 3; // a mark's cap beyond its column
  static constexpr int default_line_count = 5;

  s_gui_grid_panel();
  ~s_gui_grid_panel() override;

  // A scale for a key no scale has yet, docked on the left or right side.
  void add_scale(const s_scale_config* config, uint8_t range_index, bool left, double shift);
  // The key-1 scale takes a new configuration (s_gui_digit_panel::configure
  // holds the shift and range index within it), then tells its listener.
  void configure_scale(const s_scale_config* config, uint8_t range_index, double shift);
  void set_scale_font(uint8_t key, s_graph::i_font* font);
  void set_scale_colors(uint8_t key, const tpl_s_color<uint8_t>& text, const tpl_s_color<uint8_t>& outline);
  void set_scale_unit(uint8_t key, const wchar_t* unit);
  s_gui_digit_panel* scale(uint8_t key) const; // borrowed; null when none

  // Any thread.
  s_scale_window window() const;
  double view_start() const { return window().start(); }
  double view_end() const { return window().end(); }
  double range() const { return window().range; }
  uint8_t range_index() const { return window().range_index; }
  double depth_at(double fraction) const { return window().depth_at(fraction); }
  // The value's fraction of the height on the scale of that key.
  bool fraction_of(uint8_t key, double* value) const;
  bool is_downward(uint8_t key) const;

  bool step_range(int8_t step);
  bool step_shift(double delta);
  bool set_shift(double shift);
  bool set_range_index(uint8_t index);
  void show_scale_labels(bool show);
  // The scales' labels stand `beyond` pixels right of the grid's right edge
  // (over what the view has there), where the view paints them with
  // draw_shifted_labels after what lies under them; 0: over the grid, drawn
  // by their scales.
  void shift_scale_labels(int beyond);
  // The scales' labels whose line reaches below `y` (the grid's pixels) are
  // left out (s_gui_digit_panel::keep_labels_above).
  void keep_scale_labels_above(int y);
  // In the grid's own pixels.
  void draw_shifted_labels(s_graph::i_double_buffer* surface);

  // The cursor line: a horizontal line whose value every scale shows.
  // Clicks snap it to 1 / (line count x 50) of the height; a wheel notch
  // moves it by 1 / (line count x divisions).
  void toggle_cursor_line();
  void set_cursor_line_at(const s_point* pt); // client coordinates
  void move_cursor_line(int16_t delta, double divisions);
  bool cursor_line_on() const { return m_cursor_on; }
  // Where the scales write the cursor line's value, in the grid's pixels;
  // none while the cursor line is off.
  std::optional<s_rect> cursor_text_rect() const;
  double cursor_fraction() const { return m_cursor_fraction; }
  // Dotted lines over the height; 0 draws none.
  void set_grid_line_count(int count) { m_line_count = std::max(count, 0); }
  int grid_line_count() const { return m_line_count; }
  void set_line_color(const tpl_s_color<uint8_t>& color) { m_line_color = color; }
  const tpl_s_color<uint8_t>& line_color() const { return m_line_color; }
  // The scheme's "line" for the lines, "graph_1" .. "graph_3" outlined in
  // "conture_graph_1" for the scales of keys 1 .. 3.
  void apply_scheme_colors(s_colors::i_dyn_color_tbl* table);

  // The magnifier; the first time it is turned on it is centred. On, it
  // turns the mark column off.
  void set_zoom(bool on);
  bool zoom_on() const { return m_zoom_on; }
  // On and the grid at least 200 x 200.
  bool is_zoom_shown();
  void center_zoom();
  const s_zoom_window& zoom() const { return m_zoom; }
  // The vertical column that picks the point of an event mark; on, it turns
  // the magnifier off.
  void set_mark_column(bool on);
  bool mark_column_on() const { return m_mark_column_on; }
  double mark_column_fraction() const { return m_mark_fraction; }

  // Any thread: once per echo line and for marks.
  void add_mark(int column, int retention) { m_marks.add(column, retention); }
  void shift_marks(int columns) { m_marks.shift(columns); }
  void rotate_line_pattern() { m_marks.rotate_pattern(); }
  // UI thread: the dots follow the lines an echogram has shown rather than
  // the lines rotated in, so that a frame never shows them a line ahead of
  // or behind the columns beside them.
  void follow_lines(std::function<int64_t()> shown) { m_lines_shown = std::move(shown); }
  uint16_t line_pattern() const {
    return m_lines_shown ? s_grid_marks::pattern_after(m_lines_shown()) : m_marks.pattern();
  }
  size_t mark_count() const { return m_marks.size(); }

  // Marks at the edges draw their caps a few pixels outside the panel: those
  // are repainted with it.
  void invalidate() override;
  void draw_over(s_graph::i_double_buffer* surface) override;
  bool on_mouse_move(const s_point* pt, const s_point* prev_pt) override;
  bool on_lbutton_down(const s_point* pt, unsigned keys) override;
  bool on_lbutton_up(const s_point* pt, unsigned keys) override;
  bool on_mouse_wheel(const s_point* pt, int delta, unsigned keys) override;
  void on_size(int width, int height) override;

private:
  using base = s_gui_ctrls_mgr<i_gui_ctrl>;

  s_gui_digit_panel* depth_scale() const { return scale(1); }
  void set_cursor_fraction(double fraction);
  void draw_mark(s_graph::i_double_buffer* surface, int column);

  std::map<uint8_t, s_gui_digit_panel*> m_scales; // one reference each
  s_grid_marks m_marks;
  std::function<int64_t()> m_lines_shown;
  std::vector<int> m_columns; // the marks of one draw
  tpl_s_color<uint8_t> m_line_color{0, 0, 0, 255};
  s_zoom_window m_zoom;
  double m_cursor_fraction = 0;
  double m_mark_fraction = 0;
  int m_line_count = default_line_count;
  int m_previous_width = 0;
  uint8_t m_left_scales = 0;
  uint8_t m_right_scales = 0;
  bool m_cursor_on = false;
  bool m_zoom_on = false;
  bool m_zoom_never_shown = true;
  bool m_mark_column_on = false;
};

} // namespace s_core::s_gui
