/*
 * True only for an s_bitmap_ogl known opaque whose texture is exactly its logical size, so no
 * padding texels lie outside what uploads covered.
 */
#include "graphics/opaque_palette.h"

#include "graphics/s_bitmap_ogl.h"

namespace s_core::s_graph {

bool opaque_palette(i_bitmap* palette) {
  const auto* ogl = dynamic_cast<const s_bitmap_ogl*>(palette);
  return ogl && ogl->is_opaque() && palette->width() == palette->texture_width() &&
         palette->height() == palette->texture_height();
}

} // namespace s_core::s_graph
