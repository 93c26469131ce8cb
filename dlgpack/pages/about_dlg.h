#pragma once
#include <optional>
#include <string>

#include "dlgpack/framework/base_dlg.h"
#include "dlgpack/framework/page_registry.h"
#include "dlgpack/pages/password_dlg.h"

namespace s_core::s_dlgpack {

// The about page, the last tab: the product titles, the software version
// and a notice line, and the button that restores the default settings
// once the service password has been typed (CPasswordDlg). The password is
// the one of "sp.dat" in the program folder, or the factory default setting
// while that file is missing or damaged (none while it cannot be read); it
// is read by the load step.
class CAboutDlg final : public CBaseDlg {
public:
  static constexpr int template_id = 7020;
  enum : int {
    id_title_big = 7199,
    id_title_small = 7208,
    id_version_label = 7200,
    id_version = 7202,
    id_notice = 7201,
    id_default_settings = 7209,
  };
  static constexpr wchar_t software_version[] = L"1.00.033";
  static constexpr char notice_key[] = "copyright";

  explicit CAboutDlg(const s_page_context& context)
      : m_runner(context.runner), m_factory_password(context.factory_password),
        m_password(m_factory_password) {}

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  const char* title_key() const override { return "log_about_settings"; }
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void update_texts(i_language* language) override;
  void update_theme(i_theme_mgr* manager) override;
  void load(const wchar_t* folder, i_main* main) override;
  void on_command(int id) override;

private:
  void init() override;

  s_dialogs::i_dialog_runner* m_runner;
  std::wstring m_factory_password;
  std::optional<std::wstring> m_password;
  CPasswordDlg::s_texts m_prompt_texts;
  s_gui_ctrl_delegates* m_ctrl = nullptr;
};

} // namespace s_core::s_dlgpack
