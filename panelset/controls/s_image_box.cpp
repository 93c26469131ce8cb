/*
 * Keeps one counted reference to a skin bitmap and cuts the source and destination rectangles into
 * nine pieces through one helper with the same four borders; draw then stretches each piece of the
 * box's rows from its source to its destination.
 */
#include "panelset/controls/s_image_box.h"

#include "shared/nine_slice.h"

namespace s_core::s_gui {
using s_graph::s_rect;

s_image_box::~s_image_box() {
  safe_release(m_bitmap);
}

void s_image_box::set_skin(s_graph::i_bitmap* bitmap, short left, short right, short top, short bottom,
                           const s_rect* source) {
  // The new reference is taken before the old one is released, so passing the bitmap already held
  // does not drop it first.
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
  const s_graph::s_nine_slice all = s_graph::nine_slice(r, m_left, m_top, m_right, m_bottom);
  // Row flags for pieces 0-2, 3-5 and 6-8: a bottom-row box fills only 6 to 8 and a top-row box
  // only 0 to 2, while the other pieces keep their earlier rectangles.
  const bool rows[3] = {m_rows != box_bottom_row, m_rows == box_all_rows, m_rows != box_top_row};
  for (int piece = 0; piece < 9; ++piece)
    if (rows[piece / 3])
      pieces[piece] = all[size_t(piece)];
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
