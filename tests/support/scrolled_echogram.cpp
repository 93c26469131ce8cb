/*
 * Keeps an echogram as one byte grid of palette indices that push scrolls left by a column.
 * draw_part uploads the whole grid to a GL bitmap on every call and draws a window of it through a
 * palette, and draw is draw_part over the full control.
 */
#include "tests/support/scrolled_echogram.h"

#include <algorithm>
#include <cstring>

#include "panelset/echogram/palette_draw.h"

namespace s_core::s_test {
using namespace s_graph;

s_scrolled_echogram::s_scrolled_echogram(int columns, int rows)
    : m_columns(columns), m_rows(rows), m_image(size_t(columns) * rows, 0), m_bitmap(create_bitmap()) {
  m_bitmap->create(true, columns, rows, false, false, true);
}

s_scrolled_echogram::~s_scrolled_echogram() {
  safe_release(m_bitmap);
}

// Every row shifts left one byte and takes the new column's byte at its end, so the oldest column
// drops out; column must hold at least m_rows bytes.
void s_scrolled_echogram::push(const uint8_t* column) {
  for (int row = 0; row < m_rows; ++row) {
    uint8_t* line = &m_image[size_t(row) * m_columns];
    std::memmove(line, line + 1, size_t(m_columns) - 1);
    line[m_columns - 1] = column[row];
  }
}

void s_scrolled_echogram::clear() {
  std::fill(m_image.begin(), m_image.end(), 0);
}

void s_scrolled_echogram::upload() {
  m_bitmap->upload(0, 0, m_columns, m_rows, m_image.data(), pf_luminance);
}

void s_scrolled_echogram::draw(i_double_buffer* surface, i_bitmap* palette, float gain, int width,
                               int height) {
  draw_part(surface, palette, gain, width, height, {0, 0, width, height}, {0, 0, width, height});
}

void s_scrolled_echogram::draw_part(i_double_buffer* surface, i_bitmap* palette, float gain, int width,
                                    int height, const s_rect& dst, const s_rect& src) {
  upload();
  const float rows_per_pixel = float(m_rows) / float(height);
  // The control's right edge is the newest column: with 100 columns and width 40, src.x 0 starts
  // at column 60. Rows scale by m_rows / height, so with 200 rows over 100 pixels, src.y 10
  // becomes row 20.
  const s_rect from{m_columns - width + src.x, int(float(src.y) * rows_per_pixel), src.width,
                    int(float(src.height) * rows_per_pixel)};
  const tpl_s_color<uint8_t> white{255, 255, 255, 255};
  s_gui::draw_through_palette(surface, palette, m_bitmap, gain,
                              [&] { surface->draw_bitmap(m_bitmap, &dst, &from, &white); });
}

} // namespace s_core::s_test
