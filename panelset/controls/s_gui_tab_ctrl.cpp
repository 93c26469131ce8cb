/*
 * Instantiates the tab control over i_gui_tab_ctrl; the factory returns null when allocation
 * fails.
 */
#include "panelset/controls/s_gui_tab_ctrl.h"

#include <new>

namespace s_core::s_gui {

template class s_gui_tab_ctrl<i_gui_tab_ctrl>;

i_gui_tab_ctrl* create_gui_tab_ctrl() {
  return new (std::nothrow) s_gui_tab_ctrl<i_gui_tab_ctrl>();
}

} // namespace s_core::s_gui
