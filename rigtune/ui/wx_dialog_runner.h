#pragma once
#include "rigtune/pages/dialog_view.h"

class wxWindow;
class wxDialog;

namespace s_core::s_rigtune {

// Shows the dialogs of the resources modally over a parent window.
class s_wx_dialog_runner final : public i_dialog_runner {
public:
  explicit s_wx_dialog_runner(wxWindow* parent = nullptr) : m_parent(parent) {}

  // The parent of the dialogs shown from here on.
  void set_parent(wxWindow* parent) { m_parent = parent; }
  bool run(int template_id, i_dialog_logic& logic) override;

private:
  wxWindow* m_parent;
};

// The dialog of a resource, with its OK and Cancel buttons known to the
// framework (Return and Escape); null when the resource has no such dialog.
wxDialog* load_dialog(wxWindow* parent, int template_id);

} // namespace s_core::s_rigtune
