#pragma once
#include "panelset/controls/s_gui_ctrls_mgr.h"
#include "panelset/panels/i_gui_nav_panel.h"

namespace s_core::s_gui {

// The navigation strip. A vertical strip docks its panels as items of one
// row (the top side, or the bottom side for the extra area), a horizontal
// one as rows of their own (the left side, or the right side); each new
// panel goes after the strip's children so far. At every size change the
// extra area keeps its size and the rest goes to the other panels. UI thread
// only.
class s_gui_nav_panel : public s_gui_ctrls_mgr<i_gui_nav_panel> {
public:
  s_gui_nav_panel(bool vertical, int extra_height, int extra_width)
      : m_extra_height(extra_height), m_extra_width(extra_width), m_vertical(vertical) {}

  void set_extra_height(int height) override;
  void set_extra_width(int width) override;
  void add_panel(i_gui_ctrl* panel, int row_min, int item_min, int row_size, int item_size,
                 bool extra) override;
  void on_size(int width, int height) override;

  bool is_vertical() const { return m_vertical; }

private:
  int m_extra_height;
  int m_extra_width;
  bool m_vertical;
};

} // namespace s_core::s_gui
