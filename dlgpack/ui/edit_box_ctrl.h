#pragma once
#include <wx/textctrl.h>

namespace s_core::s_dlgpack {

// An edit of the library's windows (resources name it with
// subclass="CEditBoxCtrl"): a press of the left button takes the keyboard
// focus and puts the caret at the character under the pointer, with
// nothing selected, before the edit's own handling, so a click into a
// panel that did not have the focus never selects the whole text.
class CEditBoxCtrl final : public wxTextCtrl {
public:
  CEditBoxCtrl();

private:
  void on_left_down(wxMouseEvent& event);

  wxDECLARE_DYNAMIC_CLASS(CEditBoxCtrl);
};

} // namespace s_core::s_dlgpack
