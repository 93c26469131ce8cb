/*
 * Makes the library's file list from resource objects of class CListFilesCtrl and passes each row
 * activation on to the listener, when one has been set.
 */
#include "dlgpack/ui/list_files_ctrl.h"

#include "dlgpack/choosers/list_ldblclk.h"

namespace s_core::s_dlgpack {

CListFilesCtrl::CListFilesCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style, const wxString& name)
    : wxListCtrl(parent, id, pos, size, style, wxDefaultValidator, name) {
  // The list reports a double click on a row as an activation.
  Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
    event.Skip();
    if (m_listener)
      CallAfter([this] {
        if (m_listener)
          m_listener->on_double_click();
      });
  });
}

s_list_files_xrc_handler::s_list_files_xrc_handler() {
  XRC_ADD_STYLE(wxLC_REPORT);
  XRC_ADD_STYLE(wxLC_ICON);
  XRC_ADD_STYLE(wxLC_SINGLE_SEL);
  XRC_ADD_STYLE(wxLC_HRULES);
  XRC_ADD_STYLE(wxLC_VRULES);
  XRC_ADD_STYLE(wxLC_AUTOARRANGE);
  AddWindowStyles();
}

wxObject* s_list_files_xrc_handler::DoCreateResource() {
  auto* list = new CListFilesCtrl(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetStyle(), GetName());
  SetupWindow(list);
  return list;
}

bool s_list_files_xrc_handler::CanHandle(wxXmlNode* node) {
  return IsOfClass(node, "CListFilesCtrl");
}

} // namespace s_core::s_dlgpack
