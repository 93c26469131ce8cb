#pragma once
#include <cstdint>

#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/echogram/s_gui_exeption.h"
#include "panelset/echogram/s_texture_factory.h"
#include "shared/export.h"
#include "shared/i_dyn_color_tbl.h"

namespace s_core::s_gui {

class s_gui_pallete_panel_exeption : public s_gui_exeption {
public:
  using s_gui_exeption::s_gui_exeption;
};

// The palette bar at the left of a channel view. It owns the view's colour
// table and builds the palette texture that the echogram and the a-scope are
// drawn through (2 x 128 texels): column 0 the echo colours, row 0 the
// strongest; column 1 row 0 the colour of level 0 (index 128 of an echogram
// column), rows 1 to 3 the scheme's "graph_1" to "graph_3" (129 to 131), row
// 4 the mark of a jump in time (132: of the scheme's "text" and
// "conture_text", the one that stands out more from the colour of level 0),
// the rest the colour of level 0 again. It shows column 0 over its whole
// rectangle. The filter shows the weakest
// distinct levels in the colour of level 0; the wheel steps it. UI thread.
class KVR_EXPORT s_gui_pallete_panel final : public s_gui_ctrl<i_gui_ctrl> {
public:
  static constexpr int palette_rows = 128;

  // A table with gradient mode 1 over 60.206 dB and its palette. UI thread,
  // GL context current; throws its exception when either cannot be had.
  explicit s_gui_pallete_panel(const s_texture_factory& textures = graphics_textures());
  ~s_gui_pallete_panel() override;

  // E = (128 / distinct levels) x gain / (step x 128) + 1: 1 at gain 0.
  void set_gain(int8_t gain);
  // Held within 0 .. distinct levels - 1; true (and the palette rebuilt)
  // when it changed.
  bool set_filter(int filter);
  // The dB step of the colour table's levels: a new one rebuilds the table
  // and the palette and resets the filter; true when it changed. A step of
  // 0 is refused (logged): the gain factor divides by it.
  bool set_step(uint8_t step);
  // The palette's pixels from the colour table and the scheme, uploaded at
  // the next draw or update_texture.
  void rebuild();
  // Uploads the palette when it changed; for a view that draws through the
  // palette without drawing the bar.
  void update_texture();

  s_colors::i_dyn_color_tbl* color_table() { return m_table; } // borrowed
  s_graph::i_bitmap* palette() { return m_palette; }           // borrowed
  float gain_factor() const { return m_gain_factor; }
  int8_t gain() const { return m_gain; }
  uint16_t filter() const { return m_filter; }
  uint8_t step() const { return m_step; }
  // Texel (column, row) at (row x 2 + column) x 4: blue, green, red, alpha.
  const uint8_t* pixels() const { return m_pixels; }

  void draw(s_graph::i_double_buffer* surface) override;
  bool on_mouse_wheel(const s_point* pt, int delta, unsigned keys) override;

private:
  void set_texel(int column, int row, const tpl_s_color<uint8_t>& color);

  uint8_t m_levels[palette_rows] = {};
  s_colors::i_dyn_color_tbl* m_table = nullptr;
  s_graph::i_bitmap* m_palette = nullptr;
  uint8_t m_pixels[2 * palette_rows * 4] = {};
  float m_gain_factor = 1.0f;
  int8_t m_gain = 0;
  uint16_t m_filter = 0;
  uint8_t m_step = 1;
  bool m_dirty = false;
};

} // namespace s_core::s_gui
