/*
 * Draws a panel's background: the whole picture copied into (0, 0, width, height) with an opaque
 * white tint, tiled or drawn once, and nothing without a picture.
 */
#include "panelset/controls/background.h"

namespace s_core::s_gui {

void draw_background(s_graph::i_double_buffer* surface, s_graph::i_bitmap* picture, int width, int height,
                     bool tiled) {
  if (!picture)
    return;
  static const s_graph::tpl_s_color<uint8_t> opaque{255, 255, 255, 255};
  const s_graph::s_rect whole{0, 0, width, height};
  const s_graph::s_rect source{0, 0, picture->width(), picture->height()};
  if (tiled)
    surface->draw_tiled(picture, &whole, &source, &opaque);
  else
    surface->draw_bitmap(picture, &whole, &source, &opaque);
}

} // namespace s_core::s_gui
