// The buttons that switch and steer the modes, and the screenshots slides
// show in turn.
#include "shared/s_variant.h"
#include "viewshell/app/s_shell_modes.h"
#include "viewshell/app/s_shell_screen.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

using namespace s_gui;
using s_app::button_id;
using s_app::e_button;

// The options column's player button decides whether the page, end and choose buttons steer the
// player's list or the screenshot slides; with no options column they steer the slides.
bool s_shell_modes::player_list_active() const {
  return m_c.screen.options_column &&
         m_c.screen.options_column->is_button_checked(button_id(e_button::player));
}

void s_shell_modes::redraw() {
  if (m_c.screen.root)
    m_c.screen.root->invalidate();
}

void s_shell_modes::ping_button(bool down) {
  // The wish is stored before the permission check, so a press made while the station waits for
  // its role is kept in m_ping_wanted.
  m_ping_wanted = down;
  // Pressed while the station waits for the role: kept for it.
  if (!m_c.local_control_permitted())
    return;
  m_c.sounder_bundle.s_ping_enable_dlgt.invoke(down);
  // While pinging, the player and slides buttons stay disabled; the same gate field is set by
  // play_button.
  m_screen.enable_button_on_options(e_button::player, !down);
  m_screen.enable_button_on_options(e_button::slides, !down);
  m_c.set_state([&](s_data::s_server_state_struct& s) { s.gate = down ? 1 : 0; });
  m_c.publish_server_state();
}

void s_shell_modes::recorder_button(bool down) {
  // Recording starts only while pinging or in player mode; any other press calls recording(false).
  recording(down && (m_c.manager->is_ping_enabled() || m_c.is_player_mode()));
}

void s_shell_modes::slides_button(bool down) {
  m_screen.enable_button_on_options(e_button::player, !down);
  m_screen.show_play_panels(down);
  slides_mode(down);
  if (!down)
    m_c.ctrl_bundle.s_screenshots_dlgt.invoke(false);
  redraw();
}

void s_shell_modes::player_button(bool down) {
  m_screen.show_play_panels(down);
  m_screen.enable_button_on_options(e_button::slides, !down);
  if (!down) {
    if (m_c.is_player_mode())
      player_mode(false);
    m_c.ctrl_bundle.s_listfiles_dlgt.invoke(false);
  }
  redraw();
}

void s_shell_modes::play_button(bool down) {
  s_variant v;
  v.set_uchar(down ? 1 : 0);
  player_set(L"play_file", &v);
  m_c.screen.for_each_play_panel(
      [&](i_gui_play_panel* p) { p->set_button_checked(button_id(e_button::play), down); });
  m_c.set_state([&](s_data::s_server_state_struct& s) { s.gate = down ? 1 : 0; });
  m_c.publish_server_state();
}

void s_shell_modes::page_step(bool forward) {
  if (player_list_active()) {
    s_variant v;
    // The player is given the root's width as the page size, or 0 with no root.
    v.set_uint(m_c.screen.root ? uint32_t(m_c.screen.root->get_width()) : 0);
    player_jump(forward ? L"to_page_end" : L"to_page_begin", &v);
  } else if (!forward && m_screenshot_index > 0) {
    show_screenshot(--m_screenshot_index);
  } else if (forward && m_screenshot_index + 1 < m_screenshots.size()) {
    show_screenshot(++m_screenshot_index);
  }
}

void s_shell_modes::to_end_of_list(bool end) {
  if (player_list_active()) {
    player_jump(end ? L"to_end" : L"to_begin", nullptr);
  } else if (!end) {
    // Index 0 is set and shown even on an empty list; show_screenshot ignores it there.
    m_screenshot_index = 0;
    show_screenshot(0);
  } else if (!m_screenshots.empty()) {
    m_screenshot_index = m_screenshots.size() - 1;
    show_screenshot(m_screenshot_index);
  }
}

void s_shell_modes::choose_button(bool down) {
  if (player_list_active())
    m_c.ctrl_bundle.s_listfiles_dlgt.invoke(down);
  else
    m_c.ctrl_bundle.s_screenshots_dlgt.invoke(down);
}

void s_shell_modes::on_file_desc(const wchar_t* path, const wchar_t* description) {
  m_screenshots.emplace_back(description ? description : L"", path ? path : L"");
  // Each new description resets the index to 0, and only the first entry added is shown at once.
  m_screenshot_index = 0;
  if (m_screenshots.size() == 1)
    show_screenshot(0);
}

void s_shell_modes::on_clear() {
  m_screenshots.clear();
  m_screenshot_index = 0;
}

void s_shell_modes::choose_screenshot(const wchar_t* path) {
  m_screenshot_index = 0;
  // A path not found leaves the index equal to the list's size, so nothing is shown.
  while (m_screenshot_index < m_screenshots.size() && m_screenshots[m_screenshot_index].second != path)
    ++m_screenshot_index;
  show_screenshot(m_screenshot_index);
}

void s_shell_modes::show_screenshot(size_t index) {
  // An index out of range or a missing picture panel shows nothing.
  if (m_c.screen.screenshot && index < m_screenshots.size())
    m_c.screen.screenshot->show_picture(m_screenshots[index].second.c_str());
}

} // namespace s_core
