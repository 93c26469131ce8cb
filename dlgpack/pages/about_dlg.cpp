/*
 * Registers the about page and fills its window with fonts, texts and the version. It loads the
 * service password from the folder's sp.dat. The default-settings button runs a password prompt as
 * a modal dialog, and only an accepted prompt fires s_set_default_settings_dlgt while the control
 * bundle is kept.
 */
#include "dlgpack/pages/about_dlg.h"

#include "dlgpack/framework/texts.h"
#include "rigtune/core/service_password.h"
#include "shared/control_delegates.h"

namespace s_core::s_dlgpack {
namespace {

// Runs during static initialisation, before the panel reads the registry.
const s_page_registration registration(tab_about,
                                       [](const s_page_context& context) -> std::unique_ptr<CBaseDlg> {
                                         return std::make_unique<CAboutDlg>(context);
                                       });

s_dialogs::s_font arial_bold(int height) {
  return {L"Arial", height, true};
}

} // namespace

void CAboutDlg::init() {
  view()->set_font(id_title_big, arial_bold(32));
  view()->set_font(id_title_small, arial_bold(15));
  for (int id : {id_version_label, id_version, id_notice})
    view()->set_font(id, arial_bold(12));
  view()->set_text(id_version, software_version);
}

void CAboutDlg::connect_delegates(s_gui_sounder_delegates*, s_gui_ctrl_delegates* ctrl) {
  m_ctrl = ctrl;
}

void CAboutDlg::disconnect_delegates(s_gui_sounder_delegates*, s_gui_ctrl_delegates*) {
  m_ctrl = nullptr;
}

void CAboutDlg::update_texts(i_language* language) {
  if (view()) {
    view()->set_text(id_title_big, text_of(language, "title_big"));
    view()->set_text(id_title_small, text_of(language, "title_small"));
    view()->set_text(id_version_label, text_of(language, "version"));
    view()->set_text(id_notice, text_of(language, notice_key));
    view()->set_text(id_default_settings, text_of(language, "loc_btn_default_settings"));
  }
  // Kept even without a window, so the next prompt uses the current language.
  m_prompt_texts = {text_of(language, "loc_type_password"), text_of(language, "loc_btn_ok"),
                    text_of(language, "loc_btn_cancel"), text_of(language, "loc_not_correct_password"),
                    text_of(language, "loc_error")};
}

void CAboutDlg::update_theme(i_theme_mgr*) {
  if (view())
    view()->redraw(0);
}

void CAboutDlg::load(const wchar_t* folder, i_main*) {
  s_rigtune::s_password_store store;
  // The folder is joined without a separator, so it must end with one; a null folder reads
  // "sp.dat" alone.
  s_rigtune::password_store_load(std::wstring(folder ? folder : L"") + L"sp.dat", m_factory_password, store);
  // Any read error leaves no password kept.
  m_password = store.read_error.empty() ? std::optional(store.password) : std::nullopt;
}

void CAboutDlg::on_command(int id) {
  if (id != id_default_settings || !m_runner)
    return;
  CPasswordDlg prompt(m_password, m_prompt_texts);
  // The default settings are asked for only when the prompt returns true and the bundle is
  // connected.
  if (m_runner->run(CPasswordDlg::template_id, prompt) && m_ctrl)
    m_ctrl->s_set_default_settings_dlgt.invoke(1);
}

} // namespace s_core::s_dlgpack
