/*
 * Shows the exit confirmation through a dialog runner, maps how it ended to 1, 2 or -1, and fills
 * its three controls from the stored texts.
 */
#include "dlgpack/pages/exit_dlg.h"

namespace s_core::s_dlgpack {

int CExitDlg::run(s_dialogs::i_dialog_runner& runner) {
  switch (runner.show(template_id, *this)) {
  case s_dialogs::e_dialog_end::ok: return confirmed;
  case s_dialogs::e_dialog_end::cancel: return refused;
  // Any end without a case of its own falls through to not_shown.
  case s_dialogs::e_dialog_end::not_created: break;
  }
  return not_shown;
}

void CExitDlg::open(s_dialogs::i_dialog_view& view) {
  view.set_text(s_dialogs::id_ok, m_texts.ok);
  view.set_text(s_dialogs::id_cancel, m_texts.cancel);
  view.set_text(id_message, m_texts.message);
}

} // namespace s_core::s_dlgpack
