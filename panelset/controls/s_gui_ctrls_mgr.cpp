/*
 * Instantiates the docking manager over i_gui_ctrls_mgr and makes one, null when memory runs out.
 */
#include "panelset/controls/s_gui_ctrls_mgr.h"

#include <new>

namespace s_core::s_gui {

template class s_gui_ctrls_mgr<i_gui_ctrls_mgr>;

i_gui_ctrls_mgr* create_gui_ctrls_mgr() {
  return new (std::nothrow) s_gui_ctrls_mgr<i_gui_ctrls_mgr>();
}

} // namespace s_core::s_gui
