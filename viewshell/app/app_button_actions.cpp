// What each button of the button, play and control panels does: one table,
// looked up by the button's id.
#include <algorithm>
#include <array>

#include "panelset/controls/i_gui_button_ctrl.h"
#include "shared/i_theme_mgr.h"
#include "shared/s_variant.h"
#include "viewshell/app/app_buttons.h"
#include "viewshell/app/s_viewshell.h"
#include "viewshell/core/app_folders.h"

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
  static constexpr s_button_action actions[] = {
      {e_button::ext_view, false,
       [](a& s, bool) { s.m_c.sounder_bundle.s_change_ext_view_dlgt.invoke(true); }},
      {e_button::screenshot, false, [](a& s, bool) { s.take_screenshot(); }},
      {e_button::recorder, true,
       [](a& s, bool d) { s.recording(d && (s.m_manager.is_ping_enabled() || s.m_c.is_player_mode())); }},
      {e_button::automode, true, nullptr},
      {e_button::ascope, true, [](a& s, bool d) { s.m_c.sounder_bundle.s_ascope_enable_dlgt.invoke(d); }},
      {e_button::alarm, true, [](a& s, bool d) { s.m_c.sounder_bundle.s_sound_alarm_enable_dlgt.invoke(d); }},
      {e_button::event_mark, false, [](a& s, bool d) { s.m_c.sounder_bundle.s_em_enable_dlgt.invoke(d); }},
      {e_button::ping, true, [](a& s, bool d) { s.ping_button(d); }},
      {e_button::palette, false, [](a& s, bool) { s.next_theme_variant(); }},
      {e_button::magnifier, true,
       [](a& s, bool) { s.m_c.sounder_bundle.s_magnifier_trigger_dlgt.invoke(true); }},
      {e_button::swap_columns, false, [](a& s, bool) { s.m_screen.swap_button_columns(); }},
      {e_button::range, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_range); }},
      {e_button::shift, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_shift); }},
      {e_button::gain, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_gain); }},
      {e_button::tvg, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_tvg); }},
      {e_button::power, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_power); }},
      {e_button::pulse_filter, false,
       [](a& s, bool) { s.m_screen.control_page(&p::show_page_pulse_filter); }},
      {e_button::view_mode, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_view_mode); }},
      {e_button::color_filter, false,
       [](a& s, bool) { s.m_screen.control_page(&p::show_page_color_filter); }},
      {e_button::slides, true, [](a& s, bool d) { s.slides_button(d); }},
      {e_button::player, true, [](a& s, bool d) { s.player_button(d); }},
      {e_button::profiles, true, [](a& s, bool d) { s.m_c.ctrl_bundle.s_profile_dlgt.invoke(d); }},
      {e_button::settings, true, [](a& s, bool d) { s.m_c.ctrl_bundle.s_settings_dlgt.invoke(d); }},
      {e_button::close_control, false, [](a& s, bool) { s.m_screen.close_control_panels(); }},
      {e_button::play, false, [](a& s, bool d) { s.play_button(d); }},
      {e_button::page_back, false, [](a& s, bool) { s.page_step(false); }},
      {e_button::page_forward, false, [](a& s, bool) { s.page_step(true); }},
      {e_button::to_begin, false, [](a& s, bool) { s.to_end_of_list(false); }},
      {e_button::to_end, false, [](a& s, bool) { s.to_end_of_list(true); }},
      {e_button::choose, false, [](a& s, bool d) { s.choose_button(d); }},
  };
  const auto* found = std::find_if(std::begin(actions), std::end(actions),
                                   [&](const s_button_action& b) { return s_app::button_id(b.id) == id; });
  return found == std::end(actions) ? nullptr : found;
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

void s_viewshell::ping_button(bool down) {
  m_c.sounder_bundle.s_ping_enable_dlgt.invoke(down);
  m_screen.enable_button_on_options(e_button::player, !down);
  m_screen.enable_button_on_options(e_button::slides, !down);
  m_c.set_state([&](s_data::s_server_state_struct& s) { s.gate = down ? 1 : 0; });
  m_c.publish_server_state();
}

void s_viewshell::next_theme_variant() {
  if (!m_c.theme)
    return;
  const unsigned next = unsigned(m_c.theme->variant()) + 1;
  m_c.ctrl_bundle.s_chg_theme_dlgt.invoke(next < m_c.theme->variant_count() ? uint8_t(next) : 0, false);
}

void s_viewshell::slides_button(bool down) {
  m_screen.enable_button_on_options(e_button::player, !down);
  m_screen.show_play_panels(down);
  slides_mode(down);
  if (!down)
    m_c.ctrl_bundle.s_screenshots_dlgt.invoke(false);
  on_paint();
}

void s_viewshell::player_button(bool down) {
  m_screen.show_play_panels(down);
  m_screen.enable_button_on_options(e_button::slides, !down);
  if (down) {
    s_devices::i_device* player = m_manager.get_player_device();
    if (i_gui_os_listfile_panel* chooser = m_c.dialogs.listfiles()) {
      chooser->load(s_app::records_folder_of(m_c.root_folder, m_c.userdata_folder()).c_str(), m_c.main);
      chooser->fill_from_player(player);
    }
    safe_release(player);
  } else {
    if (m_c.is_player_mode())
      player_mode(false);
    m_c.ctrl_bundle.s_listfiles_dlgt.invoke(false);
  }
  on_paint();
}

void s_viewshell::play_button(bool down) {
  s_variant v;
  v.set_uchar(down ? 1 : 0);
  player_set(L"play_file", &v);
  m_c.screen.for_each_play_panel(
      [&](i_gui_play_panel* p) { p->set_button_checked(s_app::button_id(e_button::play), down); });
  m_c.set_state([&](s_data::s_server_state_struct& s) { s.gate = down ? 1 : 0; });
  m_c.publish_server_state();
}

// A page of the recording played, or the picture beside the one shown.
void s_viewshell::page_step(bool forward) {
  if (player_list_active()) {
    s_variant v;
    v.set_uint(m_c.screen.root ? uint32_t(m_c.screen.root->get_width()) : 0);
    player_set(forward ? L"to_page_end" : L"to_page_begin", &v);
  } else if (!forward && m_screenshot_index > 0) {
    show_screenshot(--m_screenshot_index);
  } else if (forward && m_screenshot_index + 1 < m_screenshots.size()) {
    show_screenshot(++m_screenshot_index);
  }
}

// The recording's beginning or end, or the first or last picture.
void s_viewshell::to_end_of_list(bool end) {
  if (player_list_active()) {
    player_set(end ? L"to_end" : L"to_begin", nullptr);
  } else if (!end) {
    m_screenshot_index = 0;
    show_screenshot(0);
  } else if (!m_screenshots.empty()) {
    m_screenshot_index = m_screenshots.size() - 1;
    show_screenshot(m_screenshot_index);
  }
}

void s_viewshell::choose_button(bool down) {
  if (player_list_active())
    m_c.ctrl_bundle.s_listfiles_dlgt.invoke(down);
  else
    m_c.ctrl_bundle.s_screenshots_dlgt.invoke(down);
}

} // namespace s_core
