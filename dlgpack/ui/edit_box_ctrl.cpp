/*
 * Makes the library's edit from its resource objects and gives it its own left-button behaviour:
 * the handler builds a CEditBoxCtrl for each object of that class, and the edit's press handler
 * takes the focus and empties the selection at the clicked character before passing the press on.
 */
#include "dlgpack/ui/edit_box_ctrl.h"

namespace s_core::s_dlgpack {

CEditBoxCtrl::CEditBoxCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, wxDefaultValidator, name) {
  Bind(wxEVT_LEFT_DOWN, &CEditBoxCtrl::on_left_down, this);
}

void CEditBoxCtrl::on_left_down(wxMouseEvent& event) {
  SetFocus();
  long at = 0;
  // A point on no character (wxTE_HT_UNKNOWN) leaves the selection as it was; Skip still lets the
  // edit's own press handling run afterwards.
  if (HitTest(event.GetPosition(), &at) != wxTE_HT_UNKNOWN)
    SetSelection(at, at);
  event.Skip();
}

s_edit_box_xrc_handler::s_edit_box_xrc_handler() {
  XRC_ADD_STYLE(wxTE_PASSWORD);
  XRC_ADD_STYLE(wxTE_READONLY);
  XRC_ADD_STYLE(wxTE_RIGHT);
  AddWindowStyles();
}

wxObject* s_edit_box_xrc_handler::DoCreateResource() {
  auto* edit = new CEditBoxCtrl(m_parentAsWindow, GetID(), GetText("value"), GetPosition(), GetSize(),
                                GetStyle(), GetName());
  SetupWindow(edit);
  return edit;
}

bool s_edit_box_xrc_handler::CanHandle(wxXmlNode* node) {
  return IsOfClass(node, "CEditBoxCtrl");
}

} // namespace s_core::s_dlgpack
