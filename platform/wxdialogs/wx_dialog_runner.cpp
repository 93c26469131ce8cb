/*
 * Shows one dialog template modally over the parent and reports how it ended. A template that
 * fails to load gives not_created. Otherwise the logic opens a view over the dialog, the optional
 * dressing is applied, and the dialog is fitted and centred. Only a modal result of OK counts as
 * ok.
 */
#include "platform/wxdialogs/wx_dialog_runner.h"

#include <wx/dialog.h>

#include "platform/wxdialogs/wx_dialog_view.h"
#include "platform/wxdialogs/xrc_resources.h"

namespace s_core::s_dialogs {

e_dialog_end s_wx_dialog_runner::show(int template_id, i_dialog_logic& logic) {
  wxDialog* dialog = m_resources.load_dialog(m_parent, template_id);
  if (!dialog)
    return e_dialog_end::not_created;
  bool ok;
  {
    s_wx_dialog_view view(dialog, logic, &m_resources);
    logic.open(view);
    if (m_dressing)
      m_dressing(*dialog);
    dialog->Fit();
    dialog->CentreOnParent();
    ok = dialog->ShowModal() == wxID_OK;
    logic.on_close();
  }
  // The view's scope has already ended, so its handlers are unbound before the window is
  // destroyed.
  dialog->Destroy();
  return ok ? e_dialog_end::ok : e_dialog_end::cancel;
}

} // namespace s_core::s_dialogs
