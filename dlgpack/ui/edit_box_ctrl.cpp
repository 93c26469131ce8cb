#include "dlgpack/ui/edit_box_ctrl.h"

namespace s_core::s_dlgpack {

wxIMPLEMENT_DYNAMIC_CLASS(CEditBoxCtrl, wxTextCtrl);

CEditBoxCtrl::CEditBoxCtrl() {
  Bind(wxEVT_LEFT_DOWN, &CEditBoxCtrl::on_left_down, this);
}

void CEditBoxCtrl::on_left_down(wxMouseEvent& event) {
  SetFocus();
  long at = 0;
  if (HitTest(event.GetPosition(), &at) != wxTE_HT_UNKNOWN)
    SetSelection(at, at);
  event.Skip();
}

} // namespace s_core::s_dlgpack
