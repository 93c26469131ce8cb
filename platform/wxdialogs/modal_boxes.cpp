/*
 * Routes message boxes and the folder browser through one pointer: it starts at the screen boxes,
 * which show a wxMessageBox or a wxDirDialog that takes only an existing folder, and
 * set_modal_boxes swaps them.
 */
#include "platform/wxdialogs/modal_boxes.h"

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

namespace s_core::s_dialogs {
namespace {

class s_screen_boxes final : public i_modal_boxes {
public:
  int message(const wxString& text, const wxString& caption, long style, wxWindow* parent) override {
    return wxMessageBox(text, caption, style, parent);
  }

  wxString browse_folder(const wxString& title, const wxString& start) override {
    wxDirDialog dialog(nullptr, title, start, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
  }
};

s_screen_boxes g_screen;
i_modal_boxes* g_boxes = &g_screen;

} // namespace

i_modal_boxes& modal_boxes() {
  return *g_boxes;
}

void set_modal_boxes(i_modal_boxes* boxes) {
  // Null falls back to the screen boxes, so modal_boxes never hands out null.
  g_boxes = boxes ? boxes : &g_screen;
}

} // namespace s_core::s_dialogs
