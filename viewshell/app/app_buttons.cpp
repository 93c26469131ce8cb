#include "viewshell/app/app_buttons.h"

namespace s_core::s_app {

namespace {
constexpr auto none = e_placement::none;
constexpr auto both = e_placement::both;
constexpr auto program = e_placement::page_and_program;
constexpr auto column = e_placement::column_only;
constexpr auto id = button_id;
} // namespace

const std::array<s_button_def, 24> button_table = {{
    {id(e_button::ext_view), "loc_btn_tooltip_extview", 1, 2, false, both, none},
    {id(e_button::screenshot), "loc_btn_tooltip_screenshot", 4, 4, false, both, none},
    {id(e_button::recorder), "loc_btn_tooltip_recorder", 6, 3, true, both, none},
    {id(e_button::automode), "loc_btn_tooltip_automode", 3, 4, true, program, none},
    {id(e_button::ascope), "loc_btn_tooltip_ascope", 4, 3, true, both, none},
    {id(e_button::alarm), "loc_btn_tooltip_alarm", 5, 3, true, both, none},
    {id(e_button::event_mark), "loc_btn_tooltip_evmark", 2, 4, true, both, none},
    {id(e_button::ping), "loc_btn_tooltip_ping", 6, 1, true, program, none},
    {id(e_button::palette), "loc_btn_tooltip_pallete_color", 5, 4, false, program, none},
    {id(e_button::magnifier), "loc_btn_tooltip_magnifier", 5, 1, false, both, none},
    {id(e_button::blank), nullptr, 1, 3, false, both, none},
    {id(e_button::swap_columns), "loc_btn_tooltip_to_change_mode_control", 6, 5, false, column, column},
    {id(e_button::range), "loc_btn_tooltip_range", 2, 1, false, none, both},
    {id(e_button::shift), "loc_btn_tooltip_shift", 4, 1, false, none, both},
    {id(e_button::gain), "loc_btn_tooltip_gain", 3, 2, false, none, program},
    {id(e_button::tvg), "loc_btn_tooltip_tvg", 2, 3, false, none, program},
    {id(e_button::power), "loc_btn_tooltip_power", 6, 2, false, none, program},
    {id(e_button::pulse_filter), "loc_btn_tooltip_pulse_filter", 2, 2, false, none, both},
    {id(e_button::view_mode), "loc_btn_tooltip_mode_view", 4, 2, false, none, both},
    {id(e_button::color_filter), "loc_btn_tooltip_color_filter", 3, 3, false, none, both},
    {id(e_button::slides), "loc_btn_tooltip_slides", 5, 2, true, none, both},
    {id(e_button::player), "loc_btn_tooltip_player", 1, 1, true, none, both},
    {id(e_button::profiles), "loc_btn_tooltip_profiles", 1, 4, true, none, program},
    {id(e_button::settings), "loc_btn_tooltip_settings", 3, 1, true, both, both},
}};

const std::array<s_button_def, 6> play_buttons = {{
    {id(e_button::to_begin), "loc_btn_tooltip_left_full", 2, 6, false, none, none},
    {id(e_button::page_back), "loc_btn_tooltip_left", 4, 5, false, none, none},
    {id(e_button::play), "loc_btn_tooltip_play", 1, 5, true, none, none, "loc_btn_tooltip_pause"},
    {id(e_button::page_forward), "loc_btn_tooltip_right", 3, 5, false, none, none},
    {id(e_button::to_end), "loc_btn_tooltip_right_full", 1, 6, false, none, none},
    {id(e_button::choose), "loc_btn_tooltip_choose", 6, 4, true, none, none},
}};

const std::array<s_button_def, 5> control_buttons = {{
    {id(e_button::to_min), nullptr, 2, 6, false, none, none},
    {id(e_button::step_down), nullptr, 3, 6, false, none, none},
    {id(e_button::close_control), nullptr, 5, 5, false, none, none},
    {id(e_button::step_up), nullptr, 1, 5, false, none, none},
    {id(e_button::to_max), nullptr, 1, 6, false, none, none},
}};

bool button_in_set(const s_button_def& b, e_button_set set, bool embedded) {
  const bool main = set == e_button_set::main_page || set == e_button_set::main_column;
  const bool page = set == e_button_set::main_page || set == e_button_set::options_page;
  if (page && embedded)
    return false;
  switch (main ? b.main : b.options) {
  case e_placement::none: return false;
  case e_placement::both: return true;
  case e_placement::page_and_program: return page || !embedded;
  case e_placement::column_only: return !page;
  }
  return false;
}

bool tooltip_in_set(const s_button_def& b, e_button_set set) {
  const bool column = set == e_button_set::main_column || set == e_button_set::options_column;
  if (b.id == id(e_button::swap_columns))
    return column;
  if (set == e_button_set::main_page || set == e_button_set::main_column)
    return b.id <= id(e_button::magnifier) || b.id == id(e_button::settings);
  return b.id >= id(e_button::range) && b.id <= id(e_button::settings);
}

} // namespace s_core::s_app
