/*
 * Shows an error text in a wxWidgets message box, or hands it to a sink function when one is set.
 */
#include "hosts/kvr-700/error_box.h"

#include <wx/msgdlg.h>

namespace s_core::s_kvr700 {
namespace {

error_box_sink g_sink = nullptr;

} // namespace

void show_error_box(const std::wstring& text, wxWindow* owner) {
  if (g_sink)
    g_sink(text);
  else
    wxMessageBox(text, "Error", wxOK | wxICON_ERROR, owner);
}

void set_error_box_sink(error_box_sink sink) {
  g_sink = sink;
}

} // namespace s_core::s_kvr700
