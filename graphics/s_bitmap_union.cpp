/*
 * Holds a picture as bitmap tiles in a deque behind a mutex, owning one reference to each tile's
 * bitmap. Pieces are appended by add or moved over from another union by take_tiles; clear swaps
 * the pieces out under the lock and releases them after it.
 */
#include "graphics/s_bitmap_union.h"

#include <new>

namespace s_core::s_graph {

i_bitmap_union* create_union_bitmap(int width, int height) {
  return new (std::nothrow) s_bitmap_union(width, height);
}

void s_bitmap_union::clear() {
  // Bitmaps are released outside the lock, so a release never runs while m_pieces is held.
  std::deque<s_bitmap_piece> pieces;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    pieces.swap(m_pieces);
  }
  for (s_bitmap_piece& piece : pieces)
    safe_release(piece.bitmap);
}

void s_bitmap_union::add(const s_bitmap_piece* piece) {
  std::lock_guard<std::mutex> lock(m_lock);
  // A null piece or a piece without a bitmap is ignored; the union adopts the caller's reference,
  // with no add_ref here.
  if (piece && piece->bitmap)
    m_pieces.push_back(*piece);
}

unsigned s_bitmap_union::count() {
  std::lock_guard<std::mutex> lock(m_lock);
  return static_cast<unsigned>(m_pieces.size());
}

const s_bitmap_piece* s_bitmap_union::piece(unsigned index) {
  std::lock_guard<std::mutex> lock(m_lock);
  // The pointer stays valid while other pieces are added, but not past clear or take_tiles on the
  // other side.
  return index < m_pieces.size() ? &m_pieces[index] : nullptr;
}

void s_bitmap_union::take_tiles(i_bitmap_union* from) {
  if (!from || from == this)
    return;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    for (unsigned i = 0; i < from->count(); ++i)
      if (const s_bitmap_piece* piece = from->piece(i); piece && piece->bitmap) {
        // Each copied piece gets its own reference here; from->clear then drops the source's, so
        // the count ends where it started.
        piece->bitmap->add_ref();
        m_pieces.push_back(*piece);
      }
  }
  from->clear();
}

} // namespace s_core::s_graph
