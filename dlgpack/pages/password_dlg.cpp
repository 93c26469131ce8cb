#include "dlgpack/pages/password_dlg.h"

#include "rigtune/core/service_password.h"

namespace s_core::s_dlgpack {

void CPasswordDlg::open(s_dialogs::i_dialog_view& view) {
  m_view = &view;
  view.set_text(s_dialogs::id_ok, m_texts.ok);
  view.set_text(s_dialogs::id_cancel, m_texts.cancel);
  view.set_text(id_prompt, m_texts.prompt);
  // Room for the longest password the store holds, so every one can be typed.
  view.limit_text(id_password, int(s_rigtune::service_password_max_length));
  view.focus(id_password);
}

bool CPasswordDlg::on_ok() {
  const std::wstring typed = m_view->text(id_password).substr(0, s_rigtune::service_password_max_length);
  if (m_expected && typed == *m_expected)
    return true;
  m_view->message(m_texts.error, m_texts.error_caption, s_dialogs::e_icon::error);
  return false;
}

} // namespace s_core::s_dlgpack
