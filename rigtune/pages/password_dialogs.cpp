/*
 * Logic of two password dialogs. The start-up prompt stays open until the typed text equals the
 * expected password. The change dialog checks the old password first, then the new one's length in
 * characters and in UTF-16 units, and keeps the new password in m_new.
 */
#include "rigtune/pages/password_dialogs.h"

#include "platform/utf16.h"
#include "rigtune/core/service_password.h"

namespace s_core::s_rigtune {

void s_password_dialog::open(i_dialog_view& view) {
  m_view = &view;
  view.focus(id_password);
}

bool s_password_dialog::on_ok() {
  if (m_view->text(id_password) == m_expected)
    return true;
  m_view->message(L"Incorrect Password", caption_error, e_icon::error);
  return false;
}

void s_change_password_dialog::open(i_dialog_view& view) {
  m_view = &view;
  // The old-password edit gets the same limit, since no stored password is longer.
  view.limit_text(id_old, int(service_password_max_length));
  view.limit_text(id_new, int(service_password_max_length));
  view.focus(id_old);
}

bool s_change_password_dialog::on_ok() {
  if (m_view->text(id_old) != m_current) {
    m_view->message(L"Incorrect Old Password", caption_error, e_icon::error);
    return false;
  }
  const std::wstring candidate = m_view->text(id_new);
  // Length here counts wchar_t units, so a 2-character password is refused and a 3-character one
  // passes.
  if (candidate.size() < size_t(min_length)) {
    m_view->message(L"New Password must be >= 3", caption_error, e_icon::error);
    return false;
  }
  // The file holds 12 UTF-16 units; the edit's limit counts characters, and
  // a password cut to fit would never be typed again.
  if (s_platform::to_utf16(candidate).size() > service_password_max_length) {
    m_view->message(L"New Password must be <= 12: it may hold 12 letters, digits or signs, and a character "
                    L"such as an emoji counts as 2",
                    caption_error, e_icon::error);
    return false;
  }
  // m_new is set only after every check has passed, so it stays empty after a refused OK.
  m_new = candidate;
  return true;
}

} // namespace s_core::s_rigtune
