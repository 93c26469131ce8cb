// What each button of the button, play and control panels does: the action
// column of the buttons' list (app_buttons.h), looked up by the button's id.
#include <algorithm>
#include <array>

#include "panelset/controls/i_gui_button_ctrl.h"
#include "shared/i_theme_mgr.h"
#include "viewshell/app/app_buttons.h"
#include "viewshell/app/s_viewshell.h"

namespace s_core {

using namespace s_gui;
using s_app::e_button;

namespace {

using a = s_viewshell;

} // namespace

// Mirrored buttons show the new state on all four button panels before the
// action runs; an action may then set its own (recording refused leaves the
// recorder button up).
const s_viewshell::s_button_action* s_viewshell::button_action(unsigned id) {
  using p = i_gui_control_panel;
  // Every button's row, those whose press reaches the application marked.
  struct s_row {
    bool acts;
    s_button_action action;
  };
  static constexpr s_row rows[] = {
#define KVR_BUTTON_ACTION(name, id, panels, tooltip, column, row, toggle, main, options, tooltip_down, acts, \
                          mirrored, action)                                                                  \
  {acts, {e_button::name, mirrored, action}},
      KVR_APP_BUTTONS(KVR_BUTTON_ACTION)
#undef KVR_BUTTON_ACTION
  };
  const auto* found = std::find_if(std::begin(rows), std::end(rows), [&](const s_row& r) {
    return r.acts && s_app::button_id(r.action.id) == id;
  });
  return found == std::end(rows) ? nullptr : &found->action;
}

void s_viewshell::on_button(i_gui_button_ctrl* button, unsigned id) {
  const s_button_action* action = button_action(id);
  if (!action)
    return;
  const bool down = button && button->is_checked();
  if (action->mirrored)
    m_screen.mirror_button(action->id, down);
  if (action->handler)
    action->handler(*this, down);
}

void s_viewshell::next_theme_variant() {
  if (!m_c.theme)
    return;
  const unsigned next = unsigned(m_c.theme->variant()) + 1;
  m_c.ctrl_bundle.s_chg_theme_dlgt.invoke(next < m_c.theme->variant_count() ? uint8_t(next) : 0, false);
}

} // namespace s_core
