#include "panelset/controls/s_image_box.h"

namespace s_core::s_gui {
using s_graph::s_rect;

s_image_box::~s_image_box() {
  safe_release(m_bitmap);
}

void s_image_box::set_skin(s_graph::i_bitmap* bitmap, short left, short right, short top, short bottom,
                           const s_rect* source) {
  if (bitmap)
    bitmap->add_ref();
  safe_release(m_bitmap);
  m_bitmap = bitmap;
  m_left = left;
  m_top = top;
  m_right = right;
  m_bottom = bottom;
  if (source)
    cut(*source, m_source);
}

void s_image_box::set_dest(const s_rect* rect) {
  if (rect)
    cut(*rect, m_dest);
}

void s_image_box::cut(const s_rect& r, s_rect* pieces) const {
  const int l = m_left, t = m_top, rt = m_right, b = m_bottom;
  const int middle_w = r.width - l - rt, middle_h = r.height - t - b;
  if (m_rows != box_bottom_row) {
    pieces[0] = {r.x, r.y, l, t};
    pieces[1] = {r.x + l, r.y, middle_w, t};
    pieces[2] = {r.x + r.width - rt, r.y, rt, t};
  }
  if (m_rows == box_all_rows) {
    pieces[3] = {r.x, r.y + t, l, middle_h};
    pieces[4] = {r.x + l, r.y + t, middle_w, middle_h};
    pieces[5] = {r.x + r.width - rt, r.y + t, rt, middle_h};
  }
  if (m_rows != box_top_row) {
    pieces[6] = {r.x, r.y + r.height - b, l, b};
    pieces[7] = {r.x + l, r.y + r.height - b, middle_w, b};
    pieces[8] = {r.x + r.width - rt, r.y + r.height - b, rt, b};
  }
}

void s_image_box::draw(s_graph::i_double_buffer* surface) const {
  if (!m_bitmap || !surface)
    return;
  static const s_graph::tpl_s_color<uint8_t> opaque{255, 255, 255, 255};
  const auto pieces = [&](std::initializer_list<int> order) {
    for (const int i : order)
      surface->draw_bitmap(m_bitmap, &m_dest[i], &m_source[i], &opaque);
  };
  if (m_rows != box_bottom_row)
    pieces({0, 2, 1});
  if (m_rows != box_top_row)
    pieces({8, 6, 7});
  if (m_rows == box_all_rows)
    pieces({4, 3, 5});
}

} // namespace s_core::s_gui
