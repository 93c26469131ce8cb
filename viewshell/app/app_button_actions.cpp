// What each button of the button, play and control panels does: one table,
// looked up by the button's id.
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
  static constexpr s_button_action actions[] = {
      {e_button::ext_view, false,
       [](a& s, bool) { s.m_c.sounder_bundle.s_change_ext_view_dlgt.invoke(true); }},
      {e_button::screenshot, false, [](a& s, bool) { s.take_screenshot(); }},
      {e_button::recorder, true, [](a& s, bool d) { s.m_modes.recorder_button(d); }},
      {e_button::automode, true, nullptr},
      {e_button::ascope, true, [](a& s, bool d) { s.m_c.sounder_bundle.s_ascope_enable_dlgt.invoke(d); }},
      {e_button::alarm, true, [](a& s, bool d) { s.m_c.sounder_bundle.s_sound_alarm_enable_dlgt.invoke(d); }},
      {e_button::event_mark, false, [](a& s, bool d) { s.m_c.sounder_bundle.s_em_enable_dlgt.invoke(d); }},
      {e_button::ping, true, [](a& s, bool d) { s.m_modes.ping_button(d); }},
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
      {e_button::slides, true, [](a& s, bool d) { s.m_modes.slides_button(d); }},
      {e_button::player, true, [](a& s, bool d) { s.m_modes.player_button(d); }},
      {e_button::profiles, true, [](a& s, bool d) { s.m_c.ctrl_bundle.s_profile_dlgt.invoke(d); }},
      {e_button::settings, true, [](a& s, bool d) { s.m_c.ctrl_bundle.s_settings_dlgt.invoke(d); }},
      {e_button::close_control, false, [](a& s, bool) { s.m_screen.close_control_panels(); }},
      {e_button::play, false, [](a& s, bool d) { s.m_modes.play_button(d); }},
      {e_button::page_back, false, [](a& s, bool) { s.m_modes.page_step(false); }},
      {e_button::page_forward, false, [](a& s, bool) { s.m_modes.page_step(true); }},
      {e_button::to_begin, false, [](a& s, bool) { s.m_modes.to_end_of_list(false); }},
      {e_button::to_end, false, [](a& s, bool) { s.m_modes.to_end_of_list(true); }},
      {e_button::choose, false, [](a& s, bool d) { s.m_modes.choose_button(d); }},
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

void s_viewshell::next_theme_variant() {
  if (!m_c.theme)
    return;
  const unsigned next = unsigned(m_c.theme->variant()) + 1;
  m_c.ctrl_bundle.s_chg_theme_dlgt.invoke(next < m_c.theme->variant_count() ? uint8_t(next) : 0, false);
}

} // namespace s_core
