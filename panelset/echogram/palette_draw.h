#pragma once
#include "graphics/opaque_palette.h"
#include "shared/i_double_buffer.h"

namespace s_core::s_gui {

// Draws echo texels coloured through the surface's "palette" program: the
// gain factor as its parameter, the palette texture on unit 1, the echo
// texture on unit 0, then `draw` makes the surface's draw_bitmap calls of
// the echo texture. Nothing is drawn without the program or a palette.
template <class Draw>
void draw_through_palette(s_graph::i_double_buffer* surface, s_graph::i_bitmap* palette,
                          s_graph::i_bitmap* echo, float gain, Draw draw) {
  if (!palette || !echo)
    return;
  s_graph::i_gpu_programm* program = surface->get_program(L"palette");
  if (!program)
    return;
  program->set_env(0, gain, gain, gain, gain);
  program->enable();
  program->bind_texture(palette, 1);
  program->bind_texture(echo, 0);
  draw();
  program->disable();
  safe_release(program);
}

// Whether draw_through_palette with `palette` paints every pixel it covers
// opaquely.
inline bool draws_opaque_through_palette(s_graph::i_double_buffer* surface, s_graph::i_bitmap* palette) {
  s_graph::i_gpu_programm* program = surface->get_program(L"palette");
  if (!program)
    return false;
  safe_release(program);
  return s_graph::opaque_palette(palette);
}

} // namespace s_core::s_gui
