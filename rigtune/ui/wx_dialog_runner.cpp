/*
 * Loads a dialog by its numeric resource name and runs it modally around a logic object.
 * logic.open gets the view before the dialog is fitted and centred, on_close runs after ShowModal
 * returns, and the view's scope ends before the dialog is destroyed.
 */
#include "rigtune/ui/wx_dialog_runner.h"

#include <wx/dialog.h>
#include <wx/xrc/xmlres.h>

#include <memory>

#include "rigtune/ui/wx_dialog_view.h"

namespace s_core::s_rigtune {

wxDialog* load_dialog(wxWindow* parent, int template_id) {
  // The resource name is the template number as text: template 132 is looked up as "132".
  wxDialog* dialog = wxXmlResource::Get()->LoadDialog(parent, wxString::Format("%d", template_id));
  if (dialog) {
    dialog->SetAffirmativeId(id_ok);
    dialog->SetEscapeId(id_cancel);
  }
  return dialog;
}

bool s_wx_dialog_runner::run(int template_id, i_dialog_logic& logic) {
  wxDialog* dialog = load_dialog(m_parent, template_id);
  if (!dialog)
    return false;
  bool ok;
  {
    s_wx_dialog_view view(dialog, logic);
    logic.open(view);
    dialog->Fit();
    dialog->CentreOnParent();
    // Only a wxID_OK ending counts as OK; Cancel, Escape and any other ending give false.
    ok = dialog->ShowModal() == wxID_OK;
    logic.on_close();
  }
  dialog->Destroy();
  return ok;
}

} // namespace s_core::s_rigtune
