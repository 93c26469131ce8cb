/*
 * Keeps a software-drawn echogram in a ring bitmap obtained from the texture factory. The
 * constructor sizes the ring to main_columns. set_texture_width maps the requested width through
 * columns_for, and only when that count changes does it reshape the queue and rebuild the ring.
 */
#include "panelset/echogram/s_gui_sw_draw_texture_data.h"

#include <bit>

namespace s_core::s_gui {
using namespace s_graph;

s_gui_sw_draw_texture_data::s_gui_sw_draw_texture_data(const s_texture_factory& textures)
    : s_gui_echo_texture_data(e_full_queue::overwrite_oldest, main_columns, true) {
  m_ring = textures.create_ring_bitmap();
  if (!m_ring)
    throw s_gui_sw_draw_texture_data_exeption("null class id 'p_bmp_render'");
  m_columns = main_columns;
  make_ring(m_columns);
}

int s_gui_sw_draw_texture_data::columns_for(int texture_width) {
  if (texture_width <= main_columns)
    return main_columns;
  // Example: width 1500 gives second 476, which bit_ceil rounds to 512, so 1536 columns are kept.
  // Widths of 2048 or more take 1024, so 2048 is the most kept. Width 1025 gives second 1 and so
  // 1025 columns.
  const int second = texture_width < 2 * main_columns ? texture_width - main_columns : main_columns;
  return main_columns + int(std::bit_ceil(unsigned(second)));
}

void s_gui_sw_draw_texture_data::set_texture_width(int columns) {
  const int kept = columns_for(columns);
  if (kept == m_columns)
    return;
  // The queue is reshaped before m_columns changes and the ring is rebuilt, so both describe the
  // new column count.
  m_queue.reshape(kept, m_length);
  m_columns = kept;
  make_ring(m_columns);
}

void s_gui_sw_draw_texture_data::clear_texture(i_double_buffer*) {
  m_ring->clear(0, 0, 0, 0);
}

} // namespace s_core::s_gui
