#pragma once
#include <wx/string.h>

class wxWindow;

namespace s_core::s_dialogs {

// Where message boxes and the folder browser go: the screen, unless a test
// driver answers them.
class i_modal_boxes {
public:
  // wxMessageBox's style bits; answers wxOK, wxYES or wxNO.
  virtual int message(const wxString& text, const wxString& caption, long style, wxWindow* parent) = 0;
  // The chosen folder, empty when cancelled.
  virtual wxString browse_folder(const wxString& title, const wxString& start) = 0;

protected:
  ~i_modal_boxes() = default;
};

i_modal_boxes& modal_boxes();
// Null puts the screen back.
void set_modal_boxes(i_modal_boxes* boxes);

} // namespace s_core::s_dialogs
