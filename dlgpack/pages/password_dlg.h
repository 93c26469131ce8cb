#pragma once
#include <optional>
#include <string>

#include "platform/wxdialogs/dialog_view.h"

namespace s_core::s_dlgpack {

// The modal service-password prompt of the about page. OK ends it only when
// the whole typed text equals the expected password, letter case included;
// otherwise an error box, and the prompt stays for another try. Without an
// expected password (its file cannot be read) no text is accepted. The edit
// takes as many characters as a service password holds. The password is
// never shown or logged.
class CPasswordDlg final : public s_dialogs::i_dialog_logic {
public:
  static constexpr int template_id = 7195;
  static constexpr int id_prompt = 7210;
  static constexpr int id_password = 7211;

  struct s_texts {
    std::wstring prompt;
    std::wstring ok;
    std::wstring cancel;
    std::wstring error;
    std::wstring error_caption;
  };

  CPasswordDlg(std::optional<std::wstring> expected, s_texts texts)
      : m_expected(std::move(expected)), m_texts(std::move(texts)) {}

  void open(s_dialogs::i_dialog_view& view) override;
  bool on_ok() override;

private:
  std::optional<std::wstring> m_expected;
  s_texts m_texts;
  s_dialogs::i_dialog_view* m_view = nullptr;
};

} // namespace s_core::s_dlgpack
