#pragma once
#include "panelset/echogram/s_gui_echo_texture_data.h"
#include "panelset/echogram/s_gui_exeption.h"
#include "panelset/echogram/s_texture_factory.h"
#include "shared/export.h"

namespace s_core::s_gui {

class s_gui_fbo_draw_texture_data_exeption : public s_gui_exeption {
public:
  using s_gui_exeption::s_gui_exeption;
};

// The echogram holder for drivers with render-to-texture: the image lives
// on the graphics card in an RGBA ring texture as wide as the widest texture
// width asked (1024 at first), cleared by filling it through the frame
// buffer. The column queue has a slot per ring column, the newest lines
// overwriting the oldest: a holder not drawn for a while (its view behind
// another tab, or in a window too narrow for it) keeps taking lines, and its
// next draw uploads the newest of them, at most a ring's worth, one column
// each. The queue's bytes are a quarter of the texture's.
class KVR_EXPORT s_gui_fbo_draw_texture_data final : public s_gui_echo_texture_data {
public:
  // UI thread, GL context current. Throws its exception when the frame
  // buffer or the texture cannot be had.
  explicit s_gui_fbo_draw_texture_data(const s_texture_factory& textures = graphics_textures());
  ~s_gui_fbo_draw_texture_data() override;

  // A count above the ring's columns makes the ring and its queue that wide
  // (a narrower one keeps them): the newest lines are drawn again into the
  // wider texture, which starts cleared.
  void set_texture_width(int columns) override;

private:
  void clear_texture(s_graph::i_double_buffer* surface) override;

  s_graph::i_frame_buffer_object* m_fbo = nullptr;
};

} // namespace s_core::s_gui
