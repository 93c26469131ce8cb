#pragma once
#include "panelset/echogram/s_gui_echo_texture_data.h"
#include "panelset/echogram/s_gui_exeption.h"
#include "panelset/echogram/s_texture_factory.h"
#include "shared/export.h"

namespace s_core::s_gui {

class s_gui_sw_draw_texture_data_exeption : public s_gui_exeption {
public:
  using s_gui_exeption::s_gui_exeption;
};

// The echogram holder for drivers without render-to-texture: a luminance
// ring texture with a copy of every column in memory, so no line is ever
// dropped: a holder that is not drawn for a while shows the newest lines at
// its next draw. It keeps 1024 columns, or for a texture width above that
// 1024 more rounded up to a power of two, at most 1024 more.
class KVR_EXPORT s_gui_sw_draw_texture_data final : public s_gui_echo_texture_data {
public:
  static constexpr int main_columns = 1024;

  // UI thread, GL context current. Throws its exception when the texture
  // cannot be had.
  explicit s_gui_sw_draw_texture_data(const s_texture_factory& textures = graphics_textures());

  // A new width keeps the newest columns (as many as both widths hold).
  void set_texture_width(int columns) override;

  // The columns kept for a texture width.
  static int columns_for(int texture_width);

private:
  void clear_texture(s_graph::i_double_buffer* surface) override;
};

} // namespace s_core::s_gui
