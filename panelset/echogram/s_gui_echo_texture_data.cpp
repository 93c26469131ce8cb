#include "panelset/echogram/s_gui_echo_texture_data.h"

#include "panelset/controls/paint_area.h"
#include "panelset/echogram/echo_ring.h"
#include "panelset/echogram/palette_draw.h"

namespace s_core::s_gui {
using namespace s_graph;

s_gui_echo_texture_data::s_gui_echo_texture_data(e_full_queue full, int slots, bool luminance)
    : m_queue(full), m_luminance(luminance) {
  m_queue.reshape(slots, default_line_length);
  add_paint_cover(this);
}

s_gui_echo_texture_data::~s_gui_echo_texture_data() {
  remove_paint_cover(this);
  safe_release(m_ring);
}

// A draw now covers the whole control: the ring is there and holds a column
// for every pixel column, the palette program colours it opaquely, and the
// control and every parent up to `root` are shown.
bool s_gui_echo_texture_data::opaque_rect(i_gui_ctrl* root, i_double_buffer* surface, s_rect* rect) {
  if (!m_ring_sized || !has_ring_texture() || m_columns < get_width() || !m_palette.palette())
    return false;
  if (!painted_with(this, root) || !draws_opaque_through_palette(surface, m_palette.palette()))
    return false;
  *rect = window_rect();
  return true;
}

void s_gui_echo_texture_data::make_ring(int columns) {
  m_columns = columns;
  m_ring_sized = false;
}

bool s_gui_echo_texture_data::ensure_ring() {
  if (!m_ring)
    return false;
  if (m_ring_sized && m_ring->texture_id() != 0)
    return true;
  if (m_ring->texture_id() == 0)
    m_queue.rewind(); // the columns the texture held come again
  m_ring_sized = m_ring->create(true, m_columns, m_length, false, true, m_luminance);
  return m_ring_sized;
}

void s_gui_echo_texture_data::release_ring() {
  if (has_ring_texture())
    m_ring->release_texture();
}

void s_gui_echo_texture_data::set_line_length(int length) {
  if (length <= 0 || length == m_length)
    return;
  m_queue.reshape(int(m_queue.capacity()), length);
  m_length = length;
  make_ring(m_columns);
}

void s_gui_echo_texture_data::put_line(const uint16_t* values, int count) {
  m_queue.put_line(values, count);
}

void s_gui_echo_texture_data::put_line_part(int offset, const uint16_t* values, int count) {
  m_queue.put_line_part(offset, values, count);
}

void s_gui_echo_texture_data::fill_line_part(int offset, int8_t level, int count) {
  m_queue.fill_line_part(offset, level, count);
}

void s_gui_echo_texture_data::clear_line() {
  m_queue.clear_line();
}

void s_gui_echo_texture_data::set_gain(float gain) {
  m_gain.store(gain, std::memory_order_relaxed);
}

void s_gui_echo_texture_data::set_palette(s_colors::i_dyn_color_tbl* table, i_bitmap* palette) {
  m_queue.set_index_table(m_palette.set(table, palette));
}

bool s_gui_echo_texture_data::commit_line() {
  return m_queue.commit_line();
}

bool s_gui_echo_texture_data::commit_jump_mark() {
  return m_queue.commit_fill(uint8_t(128 + jump_mark_level));
}

void s_gui_echo_texture_data::clear() {
  m_queue.clear();
}

void s_gui_echo_texture_data::set_ping_filter(int filter) {
  m_queue.set_ping_filter(filter);
}

void s_gui_echo_texture_data::draw(i_double_buffer* surface) {
  // A pass beside the echogram (a neighbour's, reaching it by the overdraw
  // margin only) paints none of it, and asks for no pass over it either.
  if (!meets_paint_area(window_rect()) || !ensure_ring())
    return;
  // A pass that repaints only part of the echogram does not scroll it: the
  // rest would keep the columns of before on the screen, the new ones never
  // shown there. The lines wait for a pass over all of it, and ask for one.
  if (wholly_in_paint_area(window_rect())) {
    const s_echo_column_queue::s_taken taken = m_queue.take(m_taken);
    if (taken.cleared)
      clear_texture(surface);
    if (m_ring)
      for (uint32_t k = 0; k < taken.count; ++k)
        m_ring->upload(ring_column(m_columns, taken.first + k), 0, 1, m_length,
                       &m_taken[size_t(k) * m_length], pf_luminance);
    m_end = taken.end;
  } else if (m_queue.has_news()) {
    invalidate();
  }
  const int width = get_width(), height = get_height();
  draw_columns(surface, 0, width, s_rect{0, 0, width, height}, 0, m_length);
}

void s_gui_echo_texture_data::draw_part(i_double_buffer* surface, const s_rect* dst, const s_rect* src) {
  if (!surface || !dst || !src || get_height() <= 0 || !has_ring_texture())
    return;
  const float rows_per_pixel = float(m_length) / float(get_height());
  const s_rect moved{dst->x + m_rect.x, dst->y + m_rect.y, dst->width, dst->height};
  draw_columns(surface, src->x, src->width, moved, int(float(src->y) * rows_per_pixel),
               int(float(src->height) * rows_per_pixel));
}

void s_gui_echo_texture_data::draw_columns(i_double_buffer* surface, int src_x, int src_width,
                                           const s_rect& dst, int src_y, int src_height) {
  s_ring_piece pieces[2];
  const int count = ring_pieces(m_columns, m_end, get_width(), src_x, src_width, dst.x, dst.width, pieces);
  if (!count)
    return;
  const tpl_s_color<uint8_t> white{255, 255, 255, 255};
  draw_through_palette(surface, m_palette.palette(), m_ring, m_gain.load(std::memory_order_relaxed), [&] {
    for (int k = 0; k < count; ++k) {
      const s_rect from{pieces[k].src_x, src_y, pieces[k].src_width, src_height};
      const s_rect to{pieces[k].dst_x, dst.y, pieces[k].dst_width, dst.height};
      surface->draw_bitmap(m_ring, &to, &from, &white);
    }
  });
}

} // namespace s_core::s_gui
