#pragma once
#include "shared/export.h"
#include "shared/graph_types.h"
#include "shared/i_bitmap.h"
#include "shared/i_double_buffer.h"

namespace s_core::s_gui {

// Which rows of pieces a box has.
enum e_box_rows : int {
  box_bottom_row = 1, // pieces 6 to 8: a strip at the bottom (tab skins)
  box_top_row = 2,    // pieces 0 to 2
  box_all_rows = 3,   // all nine
};

// A nine-piece skin: four borders cut a source rectangle of a bitmap into
// corners, edges and a centre, numbered 0 to 8 row by row (top-left, top,
// top-right, left, centre, right, bottom-left, bottom, bottom-right), and the
// same cut of a destination rectangle says where each piece is stretched to,
// so corners keep their size and edges and centre stretch. Holds one
// reference to its bitmap. Pieces of rows the box lacks are neither computed
// nor drawn.
class KVR_EXPORT s_image_box {
public:
  explicit s_image_box(e_box_rows rows = box_all_rows) : m_rows(rows) {}
  virtual ~s_image_box();
  s_image_box(const s_image_box&) = delete;
  s_image_box& operator=(const s_image_box&) = delete;

  // Takes the bitmap (the previous one is released), the borders, given in
  // the order left, right, top, bottom, and computes the source pieces from
  // `source` (kept as they were when it is null).
  void set_skin(s_graph::i_bitmap* bitmap, short left, short right, short top, short bottom,
                const s_graph::s_rect* source);
  // Computes the destination pieces.
  void set_dest(const s_graph::s_rect* rect);
  // Every piece stretched from its source to its destination, opaque white
  // (the texels unchanged): top row 0, 2, 1; bottom row 8, 6, 7; middle row
  // 4, 3, 5. Nothing without a bitmap.
  void draw(s_graph::i_double_buffer* surface) const;

  bool has_bitmap() const { return m_bitmap != nullptr; }
  s_graph::i_bitmap* bitmap() const { return m_bitmap; }
  e_box_rows rows() const { return m_rows; }
  const s_graph::s_rect& dest(int piece) const { return m_dest[piece]; }
  const s_graph::s_rect& source(int piece) const { return m_source[piece]; }
  int left() const { return m_left; }
  int top() const { return m_top; }
  int right() const { return m_right; }
  int bottom() const { return m_bottom; }

private:
  void cut(const s_graph::s_rect& r, s_graph::s_rect* pieces) const;

  s_graph::s_rect m_dest[9];
  s_graph::s_rect m_source[9];
  int m_left = 9;
  int m_top = 9;
  int m_right = 9;
  int m_bottom = 9;
  s_graph::i_bitmap* m_bitmap = nullptr;
  e_box_rows m_rows;
};

} // namespace s_core::s_gui
