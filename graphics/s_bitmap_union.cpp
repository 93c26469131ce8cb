#include "graphics/s_bitmap_union.h"

#include <new>

namespace s_core::s_graph {

i_bitmap_union* create_union_bitmap(int width, int height) {
  return new (std::nothrow) s_bitmap_union(width, height);
}

void s_bitmap_union::clear() {
  for (s_bitmap_piece& piece : m_pieces)
    safe_release(piece.bitmap);
  m_pieces.clear();
}

void s_bitmap_union::add(const s_bitmap_piece* piece) {
  if (piece && piece->bitmap)
    m_pieces.push_back(*piece);
}

const s_bitmap_piece* s_bitmap_union::piece(unsigned index) {
  return index < m_pieces.size() ? &m_pieces[index] : nullptr;
}

} // namespace s_core::s_graph
