#pragma once
#include <deque>
#include <mutex>

#include "shared/i_bitmap.h"

namespace s_core::s_graph {

// A picture held as bitmap tiles, in the order they were added; one
// reference held to each tile's bitmap. Lock order: a union taking tiles
// holds its own lock while it reads the other union's.
class s_bitmap_union final : public i_bitmap_union {
public:
  s_bitmap_union(int width, int height) : m_width(width), m_height(height) {}
  ~s_bitmap_union() override { clear(); }

  void clear() override;
  void add(const s_bitmap_piece* piece) override;
  unsigned count() override;
  const s_bitmap_piece* piece(unsigned index) override;
  int width() override { return m_width; }
  int height() override { return m_height; }
  void take_tiles(i_bitmap_union* from) override;

private:
  std::mutex m_lock;                   // guards m_pieces
  std::deque<s_bitmap_piece> m_pieces; // a piece keeps its address while others are added
  int m_width;
  int m_height;
};

} // namespace s_core::s_graph
