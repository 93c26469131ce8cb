#include "panelset/echogram/s_gui_fbo_draw_texture_data.h"

namespace s_core::s_gui {
using namespace s_graph;

s_gui_fbo_draw_texture_data::s_gui_fbo_draw_texture_data(const s_texture_factory& textures)
    : s_gui_echo_texture_data(e_full_queue::overwrite_oldest, 1024, false) {
  m_fbo = textures.create_frame_buffer();
  if (!m_fbo)
    throw s_gui_fbo_draw_texture_data_exeption("null class id 'p_fbo_data'");
  m_ring = textures.create_ring_bitmap();
  if (!m_ring) {
    safe_release(m_fbo);
    throw s_gui_fbo_draw_texture_data_exeption("null class id 'p_bmp_data_render'");
  }
  set_texture_width(1024);
}

s_gui_fbo_draw_texture_data::~s_gui_fbo_draw_texture_data() {
  safe_release(m_fbo);
}

void s_gui_fbo_draw_texture_data::set_texture_width(int columns) {
  if (columns <= m_columns)
    return;
  m_queue.reshape(columns, m_length);
  make_ring(columns);
}

// Opaque black is index 0 in the palette program (red and green 0). A frame
// buffer that cannot be bound leaves the texture as it was.
void s_gui_fbo_draw_texture_data::clear_texture(i_double_buffer* surface) {
  const tpl_s_color<uint8_t> black{0, 0, 0, 255};
  const s_rect all{0, 0, m_ring->texture_width(), m_ring->texture_height()};
  surface->push_matrix();
  surface->load_identity();
  if (surface->begin_fbo(m_fbo, m_ring, true))
    surface->fill_gradient_rect(&all, &black, &black);
  surface->end_fbo(m_fbo);
  surface->pop_matrix();
}

} // namespace s_core::s_gui
