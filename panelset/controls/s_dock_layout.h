#pragma once
#include <cstdint>
#include <vector>

#include "panelset/controls/i_gui_ctrl.h"
#include "panelset/controls/i_gui_ctrls_mgr.h"
#include "shared/export.h"

namespace s_core::s_gui {

// One docked control. Rectangles are -1 until first laid out; an invisible
// element keeps its last one.
struct s_dock_item {
  int size = dock_minimum; // pixels, dock_minimum or dock_share
  int minimum = 0;
  bool splitter = false; // a bar in front of (above) the item
  s_rect rect{-1, -1, -1, -1};
  i_gui_ctrl* ctrl = nullptr; // a child of the manager, not held here
};

// Items stacked top to bottom, spanning the row's width.
struct s_dock_row {
  int size = dock_minimum;
  int minimum = 0;
  s_rect rect{-1, -1, -1, -1};
  std::vector<s_dock_item> items;
  bool splitter = false; // a bar in front of (left of) the row
};

// Rows side by side, spanning the side's height.
struct s_dock_side {
  int saved_size = 0; // the bottom side's last size
  s_rect rect;
  std::vector<s_dock_row> rows;
};

// A splitter bar: the 6 pixels in front of a row or an item, with the
// element before it (its index and its extent when the bar was built), which
// a drag resizes.
struct s_dock_bar {
  s_rect rect;
  e_dock_side side = dock_fill;
  int row = 0;
  int item = -1; // -1 for a row bar
  int size = 0;
};

// The docking manager's arithmetic, apart from input and drawing: the rows
// and items of the five sides, the layout that places and sizes the docked
// controls, the splitter bars and resizing by a bar.
//
// Layout: top and bottom take their dock sizes across the whole width, left
// and right theirs out of the height between them, and the fill side the
// rest; a side without a visible control takes no space and keeps its last
// rectangle. A side's width is shared among its visible rows (a row's height
// among its visible items) in order: fixed sizes as given (plus 6 for a bar),
// minimum sizes at their minimum, each share an equal part of what is left
// (the count of all elements, visible or not, divides it); an element that
// does not fit gets what is left when its minimum does fit, and otherwise 0,
// as does everything after it; the last visible element takes up the
// difference. Each element but the last then gives up 6 pixels for its bar
// or 2 for the gap to the next. On a window smaller than the sum of the
// minimums sizes stop at zero and what fits is laid out.
//
// The work lists and bars are kept between layouts, so laying out the same
// tree again allocates nothing.
class KVR_EXPORT s_dock_layout {
public:
  static constexpr int bar_width = 6;
  static constexpr int gap_width = 2;

  // The side of an e_dock_side value; null for any other value.
  s_dock_side* side(int side);
  const s_dock_side* side(int side) const;

  void add(i_gui_ctrl* ctrl, int side, int row, int pos, bool item_splitter, int row_min, int item_min,
           int row_size, int item_size);
  void move(int from_side, int from_row, int from_pos, int to_side, int to_row, int to_pos);
  // The first item of the side (rows and items in order) holding the control.
  bool find(int side, i_gui_ctrl* ctrl, int* row, int* pos) const;
  // Every item of the control; rows left empty go.
  void forget(i_gui_ctrl* ctrl);
  // Every row, work list and bar.
  void clear();

  void set_item_splitter(bool on, int side, int row, int pos);
  void set_row_splitter(bool on, int side, int row);
  void set_dock_sizes(int top, int bottom, int left, int right);
  void set_row_size(int size, int side, int row);
  void set_item_size(int size, int side, int row, int pos);
  // The side's width shared equally among its visible rows once the bars
  // between them are taken out, none taken from another, below a row's
  // minimum where need be (so no row falls off the side while each can have
  // a pixel); the last row shown takes the remainder. The side laid out again.
  void share_rows(int side);

  // Lays out (0, 0, width, height) and rebuilds the bars.
  void layout(int width, int height);
  void update_splitters();
  // The bar under the point (edges included), item bars first; null if none.
  const s_dock_bar* bar_at(const s_point& p) const;

  const std::vector<s_dock_bar>& item_bars() const { return m_item_bars; }
  const std::vector<s_dock_bar>& row_bars() const { return m_row_bars; }

private:
  static bool visible(const s_dock_item& item);
  static bool visible(const s_dock_row& row);
  static bool visible(const s_dock_side& side);
  void layout_side(s_dock_side& side);
  void layout_items(s_dock_row& row);
  void build_bars(e_dock_side side_no, s_dock_side& side);

  // Indexed by e_dock_side.
  s_dock_side m_sides[5];
  std::vector<int> m_row_sizes;
  std::vector<int> m_item_sizes;
  std::vector<s_dock_row*> m_visible_rows;
  std::vector<s_dock_item*> m_visible_items;
  std::vector<s_dock_bar> m_item_bars;
  std::vector<s_dock_bar> m_row_bars;
  int m_top = 0;
  int m_bottom = 0;
  int m_left = 0;
  int m_right = 0;
};

} // namespace s_core::s_gui
