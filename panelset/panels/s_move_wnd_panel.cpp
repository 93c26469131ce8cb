/*
 * Panel dragging and the player switch: connect subscribes two handlers on the control bundle,
 * disconnect takes them off, and move_window forwards presses to s_movemainwnd_dlgt. The player
 * switch sets an atomic skip count that skip_packet spends one packet at a time.
 */
#include "panelset/panels/s_move_wnd_panel.h"

namespace s_core::s_gui {

void s_move_wnd_panel::connect(s_gui_ctrl_delegates* control, s_gui_sounder_delegates* sounder) {
  disconnect();
  m_ctrl = control;
  m_snd = sounder;
  if (!m_ctrl)
    return;
  using message = tpl_s_methode_delegate_object<s_move_wnd_panel, const s_data::s_message_struct&>;
  using player = tpl_s_methode_delegate_object<s_move_wnd_panel, bool>;
  m_ctrl->s_message_dlgt.add(new message(this, &s_move_wnd_panel::on_message));
  m_ctrl->s_player_enable_dlgt.add(new player(this, &s_move_wnd_panel::on_player_enable));
}

void s_move_wnd_panel::disconnect() {
  if (m_ctrl) {
    m_ctrl->s_message_dlgt.remove(this, &s_move_wnd_panel::on_message);
    m_ctrl->s_player_enable_dlgt.remove(this, &s_move_wnd_panel::on_player_enable);
  }
  m_ctrl = nullptr;
  m_snd = nullptr;
}

bool s_move_wnd_panel::move_window(bool down) {
  if (!m_ctrl)
    return false;
  m_ctrl->s_movemainwnd_dlgt.invoke(down);
  return true;
}

bool s_move_wnd_panel::skip_packet() {
  int left = m_skip.load();
  // A failed exchange reloads left. Starting from player_skip 3, calls return true (3 to 2), true
  // (2 to 1), then false (1 to 0), and false at 0 from then on.
  while (left > 0 && !m_skip.compare_exchange_weak(left, left - 1)) {
  }
  return left > 1;
}

void s_move_wnd_panel::on_player_enable(bool) {
  m_skip.store(player_skip);
  reset();
}

} // namespace s_core::s_gui
