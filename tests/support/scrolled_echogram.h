#pragma once
#include <cstdint>
#include <vector>

#include "shared/i_double_buffer.h"

namespace s_core::s_test {

// An echogram kept the plain way: every line moves the whole image one
// column to the left and becomes its rightmost column, and a draw uploads
// the whole image and shows its newest columns as one quad through the
// "palette" program, the rows stretched over the height, row 0 at the top.
// The reference that the echogram holders' pixels are compared with, and
// the slow yardstick of their benchmark. UI thread, GL context current.
class s_scrolled_echogram {
public:
  s_scrolled_echogram(int columns, int rows);
  ~s_scrolled_echogram();
  s_scrolled_echogram(const s_scrolled_echogram&) = delete;
  s_scrolled_echogram& operator=(const s_scrolled_echogram&) = delete;

  // One column of `rows` palette indices.
  void push(const uint8_t* column);
  void clear();
  // The newest `width` columns over (0, 0, width, height).
  void draw(s_graph::i_double_buffer* surface, s_graph::i_bitmap* palette, float gain, int width, int height);
  // Columns src.x .. of a control `width` x `height` showing the newest
  // columns, stretched over dst.
  void draw_part(s_graph::i_double_buffer* surface, s_graph::i_bitmap* palette, float gain, int width,
                 int height, const s_graph::s_rect& dst, const s_graph::s_rect& src);

private:
  void upload();

  int m_columns;
  int m_rows;
  std::vector<uint8_t> m_image; // m_rows rows of m_columns bytes
  s_graph::i_bitmap* m_bitmap;
};

} // namespace s_core::s_test
