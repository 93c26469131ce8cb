#pragma once
#include <atomic>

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
// only on the graphics card, in an RGBA ring texture as wide as the widest
// texture width asked (1024 at first), cleared by filling it through the
// frame buffer. At most 12 lines wait for the next draw; later ones are
// dropped until the drawer has taken them, and a hidden holder takes none.
class KVR_EXPORT s_gui_fbo_draw_texture_data final : public s_gui_echo_texture_data {
public:
  static constexpr int pending_lines = 12;

  // UI thread, GL context current. Throws its exception when the frame
  // buffer or the texture cannot be had.
  explicit s_gui_fbo_draw_texture_data(const s_texture_factory& textures = graphics_textures());
  ~s_gui_fbo_draw_texture_data() override;

  // A count above the ring's columns makes the ring that wide (a narrower
  // one keeps it); the wider texture starts cleared.
  void set_texture_width(int columns) override;
  void on_visible_changed(bool visible) override;

private:
  bool accepts_lines() override { return m_shown.load(std::memory_order_relaxed); }
  void clear_texture(s_graph::i_double_buffer* surface) override;

  s_graph::i_frame_buffer_object* m_fbo = nullptr;
  std::atomic<bool> m_shown{true};
};

} // namespace s_core::s_gui
