#include "dlgpack/ui/list_files_ctrl.h"

#include "dlgpack/choosers/list_ldblclk.h"

namespace s_core::s_dlgpack {

wxIMPLEMENT_DYNAMIC_CLASS(CListFilesCtrl, wxListCtrl);

CListFilesCtrl::CListFilesCtrl() {
  // The generic list reports double clicks on a row as an activation.
  Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
    event.Skip();
    if (m_listener && event.GetEventObject() == this)
      CallAfter([this] {
        if (m_listener)
          m_listener->on_double_click();
      });
  });
}

} // namespace s_core::s_dlgpack
