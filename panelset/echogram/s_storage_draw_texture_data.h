#pragma once
#include <vector>

#include "panelset/echogram/i_gui_draw_texture_data.h"
#include "panelset/echogram/s_gui_echo_texture_data.h"
#include "panelset/echogram/s_texture_factory.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The pool of echogram texture holders that the sounder panel keeps for its
// channel views. A holder held by the pool alone (reference count 1) is
// handed out again; otherwise a new one is made, of the render-to-texture
// kind when the driver has frame buffers, of the software kind otherwise,
// and kept until the pool goes. UI thread only.
class KVR_EXPORT s_storage_draw_texture_data final : public i_storage_draw_texture_data {
public:
  static constexpr int default_texture_width = 1024;

  explicit s_storage_draw_texture_data(const s_texture_factory& textures = graphics_textures());
  ~s_storage_draw_texture_data();
  s_storage_draw_texture_data(const s_storage_draw_texture_data&) = delete;
  s_storage_draw_texture_data& operator=(const s_storage_draw_texture_data&) = delete;

  // A holder sized (texture width, 1000) at (0, 0), also when reused; null
  // (logged) when a new one cannot be built.
  i_gui_draw_texture_data* acquire() override;

  // Every pooled holder gets the width, and so does every holder made later.
  void set_texture_width(int columns);
  int texture_width() const { return m_texture_width; }
  // Clears every pooled holder; they stay in the pool.
  void clear_all();
  // Lets the ring texture of every holder go that no view holds, or that its
  // view hid because it starts blank when shown again (the extended view). A
  // holder in a view keeps its texture while the view is hidden (another tab)
  // or has no size (a narrow window): its columns live only there, and the
  // view shows them again when it is shown. A holder makes its texture again
  // when it is drawn. UI thread, GL context current.
  void release_unused();
  size_t size() const { return m_holders.size(); }

private:
  s_gui_echo_texture_data* make_holder();

  s_texture_factory m_textures;
  std::vector<s_gui_echo_texture_data*> m_holders; // one reference each, in order of creation
  int m_texture_width = default_texture_width;
  bool m_width_set = false;
};

} // namespace s_core::s_gui
