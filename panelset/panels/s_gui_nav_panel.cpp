/*
 * Lays out the navigation strip through the docking of s_gui_ctrls_mgr. add_panel docks each panel
 * at the next index, and on_size hands the extra side its fixed size before the base lays
 * everything out.
 */
#include "panelset/panels/s_gui_nav_panel.h"

#include <new>

namespace s_core::s_gui {

// The manager template is instantiated here once for this interface.
template class s_gui_ctrls_mgr<i_gui_nav_panel>;

void s_gui_nav_panel::set_extra_height(int height) {
  m_extra_height = height;
  // Re-laying out at the current size applies the new extra size at once.
  on_size(get_width(), get_height());
}

void s_gui_nav_panel::set_extra_width(int width) {
  m_extra_width = width;
  on_size(get_width(), get_height());
}

void s_gui_nav_panel::add_panel(i_gui_ctrl* panel, int row_min, int item_min, int row_size, int item_size,
                                bool extra) {
  const int n = get_ctrls_count();
  if (m_vertical)
    add_docked_ctrl(panel, extra ? dock_bottom : dock_top, 0, n, false, row_min, item_min, row_size,
                    item_size);
  else
    add_docked_ctrl(panel, extra ? dock_right : dock_left, n, 0, false, row_min, item_min, row_size,
                    item_size);
}

void s_gui_nav_panel::on_size(int width, int height) {
  if (m_vertical)
    set_dock_sizes(height - m_extra_height, m_extra_height, 0, 0);
  else
    set_dock_sizes(0, 0, width - m_extra_width, m_extra_width);
  s_gui_ctrls_mgr::on_size(width, height);
}

i_gui_nav_panel* create_nav_panel(bool vertical) {
  // Returns null on allocation failure.
  return new (std::nothrow) s_gui_nav_panel(vertical, 230, 0);
}

} // namespace s_core::s_gui
