#pragma once
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace s_core::s_dlgpack {

// An edit of the library's windows (resource class "CEditBoxCtrl"): a press
// of the left button takes the keyboard focus and puts the caret at the
// character under the pointer, with nothing selected, before the edit's own
// handling, so a click into a panel that did not have the focus never
// selects the whole text.
class CEditBoxCtrl final : public wxTextCtrl {
public:
  CEditBoxCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
               long style, const wxString& name);

private:
  void on_left_down(wxMouseEvent& event);
};

// Makes the edit from an object of class "CEditBoxCtrl" (a value and the
// text styles the library uses).
class s_edit_box_xrc_handler final : public wxXmlResourceHandler {
public:
  s_edit_box_xrc_handler();
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;
};

} // namespace s_core::s_dlgpack
