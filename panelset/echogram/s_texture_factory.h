#pragma once
#include <functional>

#include "shared/export.h"
#include "shared/i_bitmap.h"
#include "shared/i_frame_buffer_object.h"

namespace s_core::s_gui {

// Where the echogram pieces get their textures: the graphics library's
// factories on the display, bitmaps without GL in tests.
struct s_texture_factory {
  std::function<s_graph::i_bitmap*()> create_bitmap;
  std::function<s_graph::i_frame_buffer_object*()> create_frame_buffer;
  std::function<bool()> is_frame_buffer_supported;
  // The echogram rings' bitmaps, of exactly their size where the GL allows;
  // create_bitmap when not given.
  std::function<s_graph::i_bitmap*()> create_exact_bitmap;

  s_graph::i_bitmap* create_ring_bitmap() const {
    return create_exact_bitmap ? create_exact_bitmap() : create_bitmap();
  }
};

// The graphics library's create_bitmap, create_frame_buffer,
// is_frame_buffer_supported and create_exact_bitmap (UI thread, GL context
// current).
KVR_EXPORT const s_texture_factory& graphics_textures();

} // namespace s_core::s_gui
