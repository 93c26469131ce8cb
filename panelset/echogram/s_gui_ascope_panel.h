#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "panelset/controls/paint_cover.h"
#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/echogram/s_echo_index_table.h"
#include "panelset/echogram/s_gui_exeption.h"
#include "panelset/echogram/s_texture_factory.h"
#include "panelset/echogram/s_view_palette.h"
#include "shared/export.h"

namespace s_core::s_gui {

class s_gui_ascope_panel_exeption : public s_gui_exeption {
public:
  using s_gui_exeption::s_gui_exeption;
};

// The a-scope at the right of a channel view: the latest echo line as bars
// growing left and right from the middle, each row as long as its 1-dB
// level (times half the gain factor, at most 29 of 30 columns) and coloured
// through the view's palette, with a line down the middle.
//
// Drawn through an opaque palette, the two halves fill the whole control:
// it is a paint cover, and a frame paints nothing under it. Beside an
// echogram that is a cover too (its left neighbour, as tall, painted after
// it) the cover spans both: a frame repaints them in one pass.
//
// Lock: set_line and clear come from the thread that writes echo lines and
// the draw from the UI thread; m_lock guards the pixels and the index table,
// is held for one row pass or one copy, and nothing is called under it.
class KVR_EXPORT s_gui_ascope_panel final : public s_gui_ctrl<i_gui_ctrl>, public i_paint_cover {
public:
  static constexpr int columns = 30;
  static constexpr int rows = 1000;

  // UI thread, GL context current; throws its exception when the texture
  // cannot be had.
  explicit s_gui_ascope_panel(const s_texture_factory& textures = graphics_textures());
  ~s_gui_ascope_panel() override;

  // The palette bar's table and palette, a reference held to each. UI thread.
  void set_palette(s_colors::i_dyn_color_tbl* table, s_graph::i_bitmap* palette);
  void set_gain_factor(float gain) { m_gain.store(gain, std::memory_order_relaxed); }
  void set_line_color(const tpl_s_color<uint8_t>& color) { m_line_color = color; }
  // The cover at its left that the a-scope's cover takes in (null for
  // none): painted after the a-scope, it must outlive it. UI thread.
  void set_left_cover(i_paint_cover* left) { m_left = left; }

  // Writer thread: one line of `rows` values (rows beyond count are empty).
  void set_line(const uint16_t* values, int count);
  void clear();

  void draw(s_graph::i_double_buffer* surface) override;

  bool opaque_rect(i_gui_ctrl* root, s_graph::i_double_buffer* surface, s_rect* rect) override;
  i_gui_ctrl* cover_ctrl() override { return this; }

private:
  tpl_s_color<uint8_t> m_line_color{0, 0, 0, 255};
  s_graph::i_bitmap* m_bitmap = nullptr;
  i_paint_cover* m_left = nullptr;
  s_view_palette m_palette;
  std::atomic<float> m_gain{1.0f};
  uint8_t m_upload[rows * columns] = {}; // the UI thread's copy

  std::mutex m_lock; // guards what follows: the writer's pixels, index table, dirty flag
  uint8_t m_pixels[rows * columns] = {};
  s_echo_index_table m_index;
  bool m_dirty = false;
};

} // namespace s_core::s_gui
