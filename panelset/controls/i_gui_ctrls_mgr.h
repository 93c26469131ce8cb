#pragma once
#include "panelset/controls/i_gui_ctrl.h"
#include "shared/export.h"
#include "shared/i_bitmap.h"

namespace s_core::s_gui {

// The five places a docking manager puts its controls. Any other value names
// no side.
enum e_dock_side : int {
  dock_left = 0,
  dock_right = 1,
  dock_top = 2,
  dock_bottom = 3,
  dock_fill = 4,
};

// The size of a docked row or item: a number of pixels, or one of these.
enum e_dock_size : int {
  dock_share = -1,  // an equal share of what is left
  dock_minimum = 0, // the element's minimum
};

// A container that lays its children out on five sides (top and bottom
// across the whole width, then left, right and fill between them). A side
// holds rows placed side by side, a row holds items stacked top to bottom,
// each with a size, a minimum and an optional 6-pixel splitter bar in front
// of it that the operator drags to resize it; elements without a bar are
// 2 pixels apart. Sizes, splitters and dock sizes take effect at the next
// layout: a size change of the manager or update_layout (showing or hiding
// a docked control does not lay out by itself). Requests for rows or items
// that do not exist are ignored.
class i_gui_ctrls_mgr : public i_gui_ctrl {
public:
  // Docks the control as an item of row `row` of the side, before item
  // `pos` (appended when there is none); a row index at or past the side's
  // rows appends a new row. The control becomes a child.
  virtual void add_docked_ctrl(i_gui_ctrl* ctrl, int side, int row, int pos, bool item_splitter, int row_min,
                               int item_min, int row_size, int item_size) = 0;
  // A child that is not docked: it keeps the place and size it is given.
  virtual void add_ctrl(i_gui_ctrl* ctrl) = 0;
  virtual void reset_capture() = 0;
  // The child becomes the captured child, activated but not pressed, so that
  // button releases and keys go to it; the one before is released and
  // deactivated. A control that is not a child is not captured.
  virtual void set_active_ctrl(i_gui_ctrl* ctrl) = 0;
  // Moves an item: before item to_pos of row to_row of to_side, at the end of
  // that row when it has no such item, alone in a new row at the end of
  // to_side (with the source row's sizes and splitter) when the side has no
  // such row. A source row left empty goes.
  virtual void move_docked(int from_side, int from_row, int from_pos, int to_side, int to_row,
                           int to_pos) = 0;
  virtual void set_item_splitter(bool on, int side, int row, int pos) = 0;
  virtual void set_row_splitter(bool on, int side, int row) = 0;
  // Sizes of the top, bottom, left and right sides; -1 keeps the size a side
  // has (the bottom side the last size it was given).
  virtual void set_dock_sizes(int top, int bottom, int left, int right) = 0;
  // Drawn under the children over the whole manager: mode 0 stretched, any
  // other mode tiled. One reference held.
  virtual void set_background(s_graph::i_bitmap* bitmap, int mode) = 0;
  // Fixes a row's width (an item's height), taken from or given to the next
  // row (item), within both minimums, and lays that side (row) out again.
  virtual void set_row_size(int size, int side, int row) = 0;
  virtual void set_item_size(int size, int side, int row, int pos) = 0;
  // Shares the side's width equally among its visible rows after the bars
  // between them, at once, none taken from another and below a row's minimum
  // where need be, and lays the side out again: the last row shown takes what
  // is left. A width then gives the same rows whatever came before, and no
  // row falls off the side.
  virtual void share_rows(int side) = 0;
  // Rebuilds the splitter bars from the current layout.
  virtual void update_splitters() = 0;
  virtual void update_layout() = 0;
  // Forgets every child, the capture and every row.
  virtual void remove_all_docked() = 0;
};

// An empty manager with reference count 1; null when memory runs out.
KVR_EXPORT i_gui_ctrls_mgr* create_gui_ctrls_mgr();

} // namespace s_core::s_gui
