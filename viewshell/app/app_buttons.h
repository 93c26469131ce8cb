#pragma once
#include <array>
#include <cstddef>

#include "shared/graph_types.h"

// The application's buttons: ids, icons of the 6 x 6 sheet
// "bmp_icon_big_normal", tooltips and the panels that carry them.
namespace s_core::s_app {

// Every button of the application, one row each: adding a button is adding
// its row. The columns:
//   name, id: the e_button and its id, which the panels, the screens and the
//     operator's hand know the button by: ids stay as they are;
//   panels: buttons (the four button panels), play or control, and the
//     buttons' order on the play and control panels;
//   tooltip: language key, nullptr none; column, row: icon cell, both from 1;
//   toggle; main, options: e_placement on the main and the options pair of
//     button panels; tooltip_down: the tooltip while down, nullptr the same;
//   acts: whether a press reaches the application (app_button_actions.cpp),
//     mirrored: the new state shown on all four button panels first, action:
//     what the press does to the application `s`, `d` the button's new state
//     (nullptr: only mirrored).
// clang-format off
#define KVR_APP_BUTTONS(X) \
  X(ext_view, 0, buttons, "loc_btn_tooltip_extview", 1, 2, false, both, none, nullptr, true, false, [](a& s, bool) { s.m_c.sounder_bundle.s_change_ext_view_dlgt.invoke(true); }) \
  X(screenshot, 1, buttons, "loc_btn_tooltip_screenshot", 4, 4, false, both, none, nullptr, true, false, [](a& s, bool) { s.take_screenshot(); }) \
  X(recorder, 2, buttons, "loc_btn_tooltip_recorder", 6, 3, true, both, none, nullptr, true, true, [](a& s, bool d) { s.m_modes.recorder_button(d); }) \
  X(automode, 3, buttons, "loc_btn_tooltip_automode", 3, 4, true, page_and_program, none, nullptr, true, true, nullptr) \
  X(ascope, 4, buttons, "loc_btn_tooltip_ascope", 4, 3, true, both, none, nullptr, true, true, [](a& s, bool d) { s.m_c.sounder_bundle.s_ascope_enable_dlgt.invoke(d); }) \
  X(alarm, 5, buttons, "loc_btn_tooltip_alarm", 5, 3, true, both, none, nullptr, true, true, [](a& s, bool d) { s.m_c.sounder_bundle.s_sound_alarm_enable_dlgt.invoke(d); }) \
  X(event_mark, 6, buttons, "loc_btn_tooltip_evmark", 2, 4, true, both, none, nullptr, true, false, [](a& s, bool d) { s.m_c.sounder_bundle.s_em_enable_dlgt.invoke(d); }) \
  X(ping, 7, buttons, "loc_btn_tooltip_ping", 6, 1, true, page_and_program, none, nullptr, true, true, [](a& s, bool d) { s.m_modes.ping_button(d); }) \
  X(palette, 8, buttons, "loc_btn_tooltip_pallete_color", 5, 4, false, page_and_program, none, nullptr, true, false, [](a& s, bool) { s.next_theme_variant(); }) \
  X(magnifier, 9, buttons, "loc_btn_tooltip_magnifier", 5, 1, false, both, none, nullptr, true, true, [](a& s, bool) { s.m_c.sounder_bundle.s_magnifier_trigger_dlgt.invoke(true); }) \
  X(blank, 10, buttons, nullptr, 1, 3, false, both, none, nullptr, false, false, nullptr) \
  X(swap_columns, 11, buttons, "loc_btn_tooltip_to_change_mode_control", 6, 5, false, column_only, column_only, nullptr, true, false, [](a& s, bool) { s.m_screen.swap_button_columns(); }) \
  X(range, 12, buttons, "loc_btn_tooltip_range", 2, 1, false, none, both, nullptr, true, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_range); }) \
  X(shift, 13, buttons, "loc_btn_tooltip_shift", 4, 1, false, none, both, nullptr, true, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_shift); }) \
  X(gain, 14, buttons, "loc_btn_tooltip_gain", 3, 2, false, none, page_and_program, nullptr, true, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_gain); }) \
  X(tvg, 15, buttons, "loc_btn_tooltip_tvg", 2, 3, false, none, page_and_program, nullptr, true, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_tvg); }) \
  X(power, 16, buttons, "loc_btn_tooltip_power", 6, 2, false, none, page_and_program, nullptr, true, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_power); }) \
  X(pulse_filter, 17, buttons, "loc_btn_tooltip_pulse_filter", 2, 2, false, none, both, nullptr, true, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_pulse_filter); }) \
  X(view_mode, 18, buttons, "loc_btn_tooltip_mode_view", 4, 2, false, none, both, nullptr, true, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_view_mode); }) \
  X(color_filter, 19, buttons, "loc_btn_tooltip_color_filter", 3, 3, false, none, both, nullptr, true, false, [](a& s, bool) { s.m_screen.control_page(&p::show_page_color_filter); }) \
  X(slides, 20, buttons, "loc_btn_tooltip_slides", 5, 2, true, none, both, nullptr, true, true, [](a& s, bool d) { s.m_modes.slides_button(d); }) \
  X(player, 21, buttons, "loc_btn_tooltip_player", 1, 1, true, none, both, nullptr, true, true, [](a& s, bool d) { s.m_modes.player_button(d); }) \
  X(profiles, 22, buttons, "loc_btn_tooltip_profiles", 1, 4, true, none, page_and_program, nullptr, true, true, [](a& s, bool d) { s.m_c.ctrl_bundle.s_profile_dlgt.invoke(d); }) \
  X(settings, 23, buttons, "loc_btn_tooltip_settings", 3, 1, true, both, both, nullptr, true, true, [](a& s, bool d) { s.m_c.ctrl_bundle.s_settings_dlgt.invoke(d); }) \
  X(to_min, 100, control, nullptr, 2, 6, false, none, none, nullptr, false, false, nullptr) \
  X(step_down, 101, control, nullptr, 3, 6, false, none, none, nullptr, false, false, nullptr) \
  X(close_control, 102, control, nullptr, 5, 5, false, none, none, nullptr, true, false, [](a& s, bool) { s.m_screen.close_control_panels(); }) \
  X(step_up, 103, control, nullptr, 1, 5, false, none, none, nullptr, false, false, nullptr) \
  X(to_max, 104, control, nullptr, 1, 6, false, none, none, nullptr, false, false, nullptr) \
  X(to_begin, 1003, play, "loc_btn_tooltip_left_full", 2, 6, false, none, none, nullptr, true, false, [](a& s, bool) { s.m_modes.to_end_of_list(false); }) \
  X(page_back, 1001, play, "loc_btn_tooltip_left", 4, 5, false, none, none, nullptr, true, false, [](a& s, bool) { s.m_modes.page_step(false); }) \
  X(play, 1000, play, "loc_btn_tooltip_play", 1, 5, true, none, none, "loc_btn_tooltip_pause", true, false, [](a& s, bool d) { s.m_modes.play_button(d); }) \
  X(page_forward, 1002, play, "loc_btn_tooltip_right", 3, 5, false, none, none, nullptr, true, false, [](a& s, bool) { s.m_modes.page_step(true); }) \
  X(to_end, 1004, play, "loc_btn_tooltip_right_full", 1, 6, false, none, none, nullptr, true, false, [](a& s, bool) { s.m_modes.to_end_of_list(true); }) \
  X(choose, 1005, play, "loc_btn_tooltip_choose", 6, 4, true, none, none, nullptr, true, false, [](a& s, bool d) { s.m_modes.choose_button(d); })
// clang-format on

enum class e_button : unsigned {
#define KVR_BUTTON_ENUM(name, id, ...) name = id,
  KVR_APP_BUTTONS(KVR_BUTTON_ENUM)
#undef KVR_BUTTON_ENUM
};

constexpr unsigned button_id(e_button b) {
  return unsigned(b);
}

// The play panels' buttons that move through a recording: all but choose.
inline constexpr std::array<e_button, 5> play_moves = {
    e_button::play, e_button::page_back, e_button::page_forward, e_button::to_begin, e_button::to_end};

// Where a button goes on the main or the options pair of panels.
enum class e_placement : unsigned char {
  none,
  both,             // page and column
  page_and_program, // page; column only in the display program
  column_only,
};

enum class e_button_set : unsigned char { main_page, main_column, options_page, options_column };

struct s_button_def {
  unsigned id;
  const char* tooltip; // language key; null: none
  int column, row;     // icon cell, both from 1
  bool toggle;
  e_placement main;
  e_placement options;
  const char* tooltip_down = nullptr; // the play button when down
};

enum class e_button_panels : unsigned char { buttons, play, control };

struct s_button_row {
  e_button_panels panels;
  s_button_def def;
};

inline constexpr s_button_row button_rows[] = {
#define KVR_BUTTON_ROW(name, id, panels, tooltip, column, row, toggle, main, options, tooltip_down, ...)     \
  {e_button_panels::panels,                                                                                  \
   {button_id(e_button::name), tooltip, column, row, toggle, e_placement::main, e_placement::options,        \
    tooltip_down}},
    KVR_APP_BUTTONS(KVR_BUTTON_ROW)
#undef KVR_BUTTON_ROW
};

constexpr size_t button_count(e_button_panels panels) {
  size_t n = 0;
  for (const s_button_row& r : button_rows)
    n += r.panels == panels;
  return n;
}

// The rows of one kind of panel, in the order of the list.
template <e_button_panels P> constexpr std::array<s_button_def, button_count(P)> buttons_of() {
  std::array<s_button_def, button_count(P)> out{};
  size_t n = 0;
  for (const s_button_row& r : button_rows)
    if (r.panels == P)
      out[n++] = r.def;
  return out;
}

// The buttons of the four button panels, by id.
inline constexpr auto button_table = buttons_of<e_button_panels::buttons>();
// The play panels' buttons in the order they are added.
inline constexpr auto play_buttons = buttons_of<e_button_panels::play>();
// The control panels' buttons.
inline constexpr auto control_buttons = buttons_of<e_button_panels::control>();

// Whether the button is on the panel (pages exist only in the display
// program).
bool button_in_set(const s_button_def& b, e_button_set set, bool embedded);
// Whether the panel gets the button's tooltip.
bool tooltip_in_set(const s_button_def& b, e_button_set set);

inline s_graph::s_sprite_cell icon_cell(const s_button_def& b) {
  return {b.column, b.row, 6, 6};
}

} // namespace s_core::s_app
