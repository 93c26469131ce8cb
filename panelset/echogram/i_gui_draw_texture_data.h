#pragma once
#include <cstdint>

#include "panelset/controls/i_gui_ctrl.h"
#include "shared/i_bitmap.h"
#include "shared/i_dyn_color_tbl.h"

namespace s_core::s_gui {

// The scrolling echogram of one channel view: a control that turns echo
// lines into columns of palette indices, keeps the newest texture_width()
// of them (the newest rightmost) and draws the newest control-width ones
// through the surface's "palette" program, the line's rows stretched over
// the control's height, the shallowest at the top.
//
// Threads: the line operations (put_line .. commit_line) come from one
// writer thread, the packet store's dispatcher; set_gain, set_ping_filter
// and clear from any thread; everything else, drawing included, on the UI
// thread. A line is written into the current line, then committed: only
// complete lines reach the drawing.
class i_gui_draw_texture_data : public i_gui_ctrl {
public:
  // The level of a column that marks a jump in time (index 132): the
  // palette's mark colour, which stands out from the colour of level 0.
  static constexpr int8_t jump_mark_level = 4;

  // Columns kept; what a positive value gives depends on the kind of
  // holder, and texture_width() tells it.
  virtual void set_texture_width(int columns) = 0;
  virtual int texture_width() = 0;
  // Rows of one line (1000 in every use); a change starts a clear echogram.
  virtual void set_line_length(int length) = 0;
  // Amplitudes into the current line from row 0; counts are cut to the line.
  virtual void put_line(const uint16_t* values, int count) = 0;
  virtual void put_line_part(int offset, const uint16_t* values, int count) = 0;
  // Rows offset .. offset + count - 1 take the index level + 128 (mod 256):
  // 128 the colour of level 0, 129.. the scheme's graph colours.
  virtual void fill_line_part(int offset, int8_t level, int count) = 0;
  virtual void clear_line() = 0;
  // The gain factor of the palette program.
  virtual void set_gain(float gain) = 0;
  // A reference to each is held. The amplitude-to-index table is taken from
  // them now: it depends on the table's range and the palette's height only.
  virtual void set_palette(s_colors::i_dyn_color_tbl* table, s_graph::i_bitmap* palette) = 0;
  // The current line, through the ping filter, becomes the newest column;
  // false when the holder refused it (it has no room for it): nothing then
  // moves, and what keeps a point per column keeps none for it.
  virtual bool commit_line() = 0;
  // A column of level jump_mark_level throughout (the palette's mark colour)
  // becomes the newest column, past the ping filter: the current line and
  // the filter's lines stay as they were. It marks where the lines' time
  // jumps; false, as commit_line, when refused.
  virtual bool commit_jump_mark() = 0;
  // Lines the echogram has shown so far (UI thread): what a view's overlay
  // that moves with the columns counts from.
  virtual int64_t lines_shown() const = 0;
  // Every column becomes index 0 (the weakest colour), from the next draw.
  virtual void clear() = 0;
  // Columns src.x .. of the visible echogram (control pixels) stretched over
  // dst, given relative to the control's position in its parent.
  virtual void draw_part(s_graph::i_double_buffer* surface, const s_rect* dst, const s_rect* src) = 0;
  // 0 none; 1..3: an echo is shown only where it was present in the last
  // 1..3 lines as well (any other value counts as 3).
  virtual void set_ping_filter(int filter) = 0;
};

// The pool of echogram texture holders that channel views take theirs from.
// Not reference-counted, and not deleted through this interface.
class i_storage_draw_texture_data {
public:
  // A holder at (0, 0) with one reference for the caller; null when none
  // could be made.
  virtual i_gui_draw_texture_data* acquire() = 0;

protected:
  ~i_storage_draw_texture_data() = default;
};

} // namespace s_core::s_gui
