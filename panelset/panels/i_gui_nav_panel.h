#pragma once
#include "panelset/controls/i_gui_ctrl.h"
#include "shared/export.h"
#include "shared/i_bitmap.h"

namespace s_core::s_gui {

// The band of data panels along a side (vertical) or the top (horizontal)
// of the screen, a docking manager of fixed orientation: panels stack down
// a vertical strip and line up across a horizontal one, and an extra area
// at the strip's end (the bottom of a vertical strip, the right end of a
// horizontal one) keeps its set size for the control, play or tab panel.
class i_gui_nav_panel : public i_gui_ctrl {
public:
  // The extra area's height in a vertical strip; lays the strip out again.
  virtual void set_extra_height(int height) = 0;
  // The extra area's width in a horizontal strip; lays the strip out again.
  virtual void set_extra_width(int width) = 0;
  // Docks the panel after the ones before it, in the extra area or not, with
  // no splitter and the sizes as given (see the docking manager): in a
  // vertical strip panels are items of one row, so their item sizes are
  // heights; in a horizontal strip each is a row, so row sizes are widths.
  virtual void add_panel(i_gui_ctrl* panel, int row_min, int item_min, int row_size, int item_size,
                         bool extra) = 0;
  // After panels were shown or hidden.
  virtual void update_layout() = 0;
  // As the docking manager's: mode 0 stretched, any other tiled.
  virtual void set_background(s_graph::i_bitmap* bitmap, int mode) = 0;
};

// A strip with an extra area 230 pixels high (vertical) or 0 wide
// (horizontal), reference count 1; null when memory runs out.
KVR_EXPORT i_gui_nav_panel* create_nav_panel(bool vertical);

} // namespace s_core::s_gui
