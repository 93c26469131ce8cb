#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "panelset/controls/paint_cover.h"
#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/echogram/i_gui_draw_texture_data.h"
#include "panelset/echogram/s_echo_column_queue.h"
#include "panelset/echogram/s_view_palette.h"
#include "shared/export.h"

namespace s_core::s_gui {

// What both echogram texture holders share. The echogram lives in a ring
// texture (echo_ring.h): each committed line reaches the UI thread through
// an s_echo_column_queue, and a draw uploads the columns taken, one column
// upload per line, into ring column (line number mod ring columns), then
// draws the newest control-width columns as one or two quads. The pixels are
// those of an image scrolled one column left per line with the newest
// column rightmost; nothing ever moves the whole image.
//
// The kinds differ in their texture (RGBA or luminance), how many columns
// a texture width gives, and how the texture is cleared (clear_texture).
// Both queues keep a slot per ring column, the newest lines overwriting the
// oldest, so a holder that is not drawn (hidden, or without size) loses no
// line that its ring could show.
//
// The ring's texture is made at the first draw that needs it, as wide as
// the ring's columns (no wider where the GL takes textures of any size), and
// let go by release_ring once no view holds the holder (a hidden view keeps
// it); the next draw makes it again, cleared, with the queue's lines.
//
// Drawn through an opaque palette over its whole width, a holder hides what
// lies under it: it is a paint cover.
class KVR_EXPORT s_gui_echo_texture_data : public s_gui_ctrl<i_gui_draw_texture_data>, public i_paint_cover {
public:
  static constexpr int default_line_length = 1000;

  ~s_gui_echo_texture_data() override;

  int texture_width() override { return m_columns; }
  void set_line_length(int length) override;
  void put_line(const uint16_t* values, int count) override;
  void put_line_part(int offset, const uint16_t* values, int count) override;
  void fill_line_part(int offset, int8_t level, int count) override;
  void clear_line() override;
  void set_gain(float gain) override;
  void set_palette(s_colors::i_dyn_color_tbl* table, s_graph::i_bitmap* palette) override;
  bool commit_line() override;
  bool commit_jump_mark() override;
  int64_t lines_shown() const override { return m_end; }
  void clear() override;
  void draw_part(s_graph::i_double_buffer* surface, const s_rect* dst, const s_rect* src) override;
  void set_ping_filter(int filter) override;
  void draw(s_graph::i_double_buffer* surface) override;

  // UI thread, GL context current: lets the ring's texture go (no view holds
  // the holder). Nothing when it has none.
  void release_ring();
  bool has_ring_texture() { return m_ring && m_ring->texture_id() != 0; }

  bool opaque_rect(i_gui_ctrl* root, s_graph::i_double_buffer* surface, s_rect* rect) override;
  i_gui_ctrl* cover_ctrl() override { return this; }

protected:
  // The queue starts with `slots` slots of default_line_length rows.
  s_gui_echo_texture_data(e_full_queue full, int slots, bool luminance);

  // The ring is to be `columns` wide: its texture is made (again) at the
  // next draw, cleared, unless the one it has is large enough.
  void make_ring(int columns);
  // Makes every texel of the ring index 0; UI thread, in a draw.
  virtual void clear_texture(s_graph::i_double_buffer* surface) = 0;

  s_echo_column_queue m_queue;
  s_graph::i_bitmap* m_ring = nullptr; // set by the kind's constructor
  int m_columns = 0;                   // ring columns: texture_width()
  int m_length = default_line_length;  // rows; UI thread's copy of the queue's

private:
  // Makes the ring's texture when it has none or its size changed; false
  // when it cannot be had.
  bool ensure_ring();
  void draw_columns(s_graph::i_double_buffer* surface, int src_x, int src_width, const s_rect& dst, int src_y,
                    int src_height);

  const bool m_luminance;
  std::atomic<float> m_gain{1.0f};
  s_view_palette m_palette;
  int64_t m_end = 0;            // lines placed in the ring so far
  bool m_ring_sized = false;    // the texture has the ring's size (UI thread)
  std::vector<uint8_t> m_taken; // the columns of one take
};

} // namespace s_core::s_gui
