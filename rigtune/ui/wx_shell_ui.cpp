/*
 * Carries out the shell's requests with wxWidgets: message boxes go through modal_boxes, dialogs
 * through a runner made on first use, and the property sheet runs with that runner's dialogs
 * parented to its window.
 */
#include "rigtune/ui/wx_shell_ui.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "platform/wxdialogs/modal_boxes.h"
#include "rigtune/core/factory_password_setting.h"
#include "rigtune/ui/rigtune_app.h"
#include "rigtune/ui/wx_sheet.h"

namespace s_core::s_rigtune {

void s_wx_shell_ui::show_start_error(const std::wstring& text) {
  modal_boxes().message(text, caption_error, wxOK | wxICON_ERROR, nullptr);
}

void s_wx_shell_ui::show_error(const std::wstring& text) {
  modal_boxes().message(text, caption_error, wxOK | wxICON_ERROR, wxTheApp->GetTopWindow());
}

void s_wx_shell_ui::show_warning(const std::wstring& text) {
  modal_boxes().message(text, caption_warning, wxOK | wxICON_WARNING, wxTheApp->GetTopWindow());
}

bool s_wx_shell_ui::ask(const std::wstring& text, const std::wstring& caption) {
  return modal_boxes().message(text, caption, wxYES_NO | wxICON_QUESTION, wxTheApp->GetTopWindow()) == wxYES;
}

i_dialog_runner& s_wx_shell_ui::runner() {
  if (!m_runner)
    m_runner.emplace(rigtune_resources());
  return *m_runner;
}

std::wstring s_wx_shell_ui::factory_password() {
  return factory_password_setting();
}

void s_wx_shell_ui::run_sheet(s_property_sheet& sheet) {
  s_wx_sheet window(sheet);
  // Called only so that m_runner exists before it is dereferenced below.
  runner();
  m_runner->set_parent(&window);
  window.run();
  // Cleared before `window` is destroyed at scope end, so the runner keeps no pointer to it.
  m_runner->set_parent(nullptr);
}

} // namespace s_core::s_rigtune
