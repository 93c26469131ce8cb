#pragma once
#include <string>

#include "platform/wxdialogs/dialog_view.h"

namespace s_core::s_dlgpack {

// The modal exit confirmation: a message, OK and Cancel with the texts it
// holds. OK ends it with 1, Cancel or closing with 2; the caller decides.
class CExitDlg final : public s_dialogs::i_dialog_logic {
public:
  static constexpr int template_id = 7003;
  static constexpr int id_message = 7018;
  static constexpr int confirmed = 1;
  static constexpr int refused = 2;
  static constexpr int not_shown = -1;

  struct s_texts {
    std::wstring message;
    std::wstring ok;
    std::wstring cancel;
  };

  void set_texts(const s_texts& texts) { m_texts = texts; }
  // Runs it and answers 1, 2, or -1 when it cannot be shown.
  int run(s_dialogs::i_dialog_runner& runner);

  void open(s_dialogs::i_dialog_view& view) override;

private:
  s_texts m_texts;
};

} // namespace s_core::s_dlgpack
