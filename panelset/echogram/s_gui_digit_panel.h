#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/echogram/s_scale_config.h"
#include "panelset/echogram/s_scale_window.h"
#include "shared/export.h"
#include "shared/i_font.h"
#include "shared/i_text.h"

namespace s_core::s_gui {

// One scale column at the left or right edge of a depth grid: six labels
// from the top of the window to its bottom (the first and last always, the
// others only on a scale taller than 230), and the value under the cursor
// line when it is shown. The labels stand in the outer 47 pixels (the label
// column), where the wheel moves the window: on the upper half of a
// downward scale (the lower half of an upward one) it shifts it by the
// configuration's step, on the other half it steps the range; either tells
// the listener, also when the value was already at its limit.
//
// Lock: the window (shift, range) is set on the UI thread and read by the
// thread that writes echo lines. m_window_lock guards the published copy of
// it only, held for a copy; nothing is called under it.
class KVR_EXPORT s_gui_digit_panel final : public s_gui_ctrl<i_gui_ctrl> {
public:
  static constexpr int label_count = 6;
  static constexpr int label_column = 47; // pixels from the outer edge
  static constexpr int text_box = 120;    // width the texts are aligned in

  // The configuration as configure() takes it.
  s_gui_digit_panel(const s_scale_config& config, uint8_t range_index, bool left, double shift);
  ~s_gui_digit_panel() override;

  // Copies the configuration (at most 16 ranges). The shift is held within
  // the new limits; the range index is taken when the new table has it,
  // otherwise the current one is kept as far as the table reaches.
  //
  // With a deepest end (max_end), every change keeps the window's end at or
  // above it: a range is taken as asked and the shift lifted as far as it
  // needs, a shift beyond it is held there.
  void configure(const s_scale_config& config, uint8_t range_index, double shift);
  // False, and nothing changed, outside the limits or the table.
  bool set_shift(double shift);
  bool set_range_index(uint8_t index);
  // The operator's steps: held at the ends, then the listener is told.
  // step_range is false (nothing told) without ranges.
  bool step_range(int step);
  bool step_shift(double delta);

  // A reference held; null keeps the font.
  void set_font(s_graph::i_font* font);
  // The labels' line height; 0 without a font.
  float line_height() const;
  void set_colors(const tpl_s_color<uint8_t>& text, const tpl_s_color<uint8_t>& outline);
  const tpl_s_color<uint8_t>& text_color() const { return m_text_color; }
  const tpl_s_color<uint8_t>& outline_color() const { return m_outline_color; }
  void set_unit(const wchar_t* unit);
  void set_cursor_fraction(double fraction);
  void show_cursor_text(bool show);
  void show_labels(bool show) { m_show_labels = show; }
  // The labels stand `shift` pixels right of their column, beyond the panel
  // (over what lies right of the grid), each ending short of its right end,
  // where draw_labels paints them for the control that paints over that;
  // the panel's own draw leaves them. 0: in the column, drawn by the panel.
  void shift_labels(int shift);
  // The labels as shown, in the panel's pixels.
  void draw_labels(s_graph::i_double_buffer* surface);
  // Labels whose line reaches below `y` (the panel's pixels) are left out,
  // for a text standing there; none is below the default.
  void keep_labels_above(float y);

  // Any thread.
  s_scale_window window() const;

  const s_scale_config& config() const { return m_config; }
  bool is_left() const { return m_left; }
  bool labels_shown() const { return m_show_labels; }
  int labels_shift() const { return m_labels_shift; }
  bool cursor_text_shown() const { return m_show_cursor; }
  // Where the cursor line's value is written, in the panel's pixels; none
  // while it is not shown.
  std::optional<s_rect> cursor_text_rect() const;
  // The texts as last formatted.
  const std::wstring& label(int i) const { return m_strings[i]; }
  const std::wstring& cursor_text() const { return m_cursor_string; }

  void draw(s_graph::i_double_buffer* surface) override;
  bool on_lbutton_down(const s_point* pt, unsigned keys) override;
  bool on_mouse_wheel(const s_point* pt, int delta, unsigned keys) override;
  void on_size(int width, int height) override;

private:
  bool in_label_column(const s_point* pt);
  void publish();
  void layout();
  void place(s_graph::i_text& text, const std::wstring& string);
  float label_top(int i);
  void notify();

  s_scale_config m_config;
  tpl_s_color<uint8_t> m_text_color{0, 0, 0, 255};
  tpl_s_color<uint8_t> m_outline_color{255, 255, 255, 255};
  std::unique_ptr<s_graph::i_text> m_labels[label_count];
  std::wstring m_strings[label_count];
  s_graph::i_font* m_font = nullptr;
  std::unique_ptr<s_graph::i_text> m_cursor;
  std::wstring m_cursor_string;
  std::wstring m_unit;
  double m_cursor_fraction = 0;
  // The largest shift the window may have at the current range.
  double top_shift() const;

  double m_shift = 0;
  uint8_t m_range_index = 0;
  bool m_show_cursor = false;
  bool m_left = false;
  bool m_show_labels = true;
  int m_labels_shift = 0;
  float m_labels_end = 1e9f;

  mutable std::mutex m_window_lock; // guards m_window
  s_scale_window m_window;          // published
};

} // namespace s_core::s_gui
