#pragma once
#include <functional>

#include "platform/wxdialogs/dialog_view.h"

class wxWindow;

namespace s_core::s_dialogs {

class s_xrc_resources;

// Shows the dialogs of the resources modally over a parent window.
class s_wx_dialog_runner final : public i_dialog_runner {
public:
  explicit s_wx_dialog_runner(const s_xrc_resources& resources, wxWindow* parent = nullptr)
      : m_resources(resources), m_parent(parent) {}

  // The parent of the dialogs shown from here on.
  void set_parent(wxWindow* parent) { m_parent = parent; }
  // Dresses every dialog (colours, fonts) once its logic has filled it.
  void set_dressing(std::function<void(wxWindow& dialog)> dressing) { m_dressing = std::move(dressing); }
  e_dialog_end show(int template_id, i_dialog_logic& logic) override;

private:
  const s_xrc_resources& m_resources;
  wxWindow* m_parent;
  std::function<void(wxWindow& dialog)> m_dressing;
};

} // namespace s_core::s_dialogs
