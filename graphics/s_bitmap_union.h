#pragma once
#include <deque>

#include "shared/i_bitmap.h"

namespace s_core::s_graph {

// A picture held as bitmap tiles, in the order they were added; one
// reference held to each tile's bitmap.
class s_bitmap_union final : public i_bitmap_union {
public:
  s_bitmap_union(int width, int height) : m_width(width), m_height(height) {}
  ~s_bitmap_union() override { clear(); }

  void clear() override;
  void add(const s_bitmap_piece* piece) override;
  unsigned count() override { return static_cast<unsigned>(m_pieces.size()); }
  const s_bitmap_piece* piece(unsigned index) override;
  int width() override { return m_width; }
  int height() override { return m_height; }

private:
  std::deque<s_bitmap_piece> m_pieces; // a piece keeps its address while others are added
  int m_width;
  int m_height;
};

} // namespace s_core::s_graph
