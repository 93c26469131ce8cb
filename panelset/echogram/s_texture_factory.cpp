/*
 * A function-local static builds the factory once, on the first call, from the graphics library's
 * four functions.
 */
#include "panelset/echogram/s_texture_factory.h"

namespace s_core::s_gui {

const s_texture_factory& graphics_textures() {
  static const s_texture_factory factory{s_graph::create_bitmap, s_graph::create_frame_buffer,
                                         s_graph::is_frame_buffer_supported, s_graph::create_exact_bitmap};
  return factory;
}

} // namespace s_core::s_gui
