#include "viewshell/app/app_buttons.h"

namespace s_core::s_app {

namespace {
constexpr auto none = e_placement::none;
constexpr auto both = e_placement::both;
constexpr auto program = e_placement::page_and_program;
constexpr auto column = e_placement::column_only;
} // namespace

const std::array<s_button_def, 24> button_table = {{
    {0, "loc_btn_tooltip_extview", 1, 2, false, both, none},
    {1, "loc_btn_tooltip_screenshot", 4, 4, false, both, none},
    {2, "loc_btn_tooltip_recorder", 6, 3, true, both, none},
    {3, "loc_btn_tooltip_automode", 3, 4, true, program, none},
    {4, "loc_btn_tooltip_ascope", 4, 3, true, both, none},
    {5, "loc_btn_tooltip_alarm", 5, 3, true, both, none},
    {6, "loc_btn_tooltip_evmark", 2, 4, true, both, none},
    {7, "loc_btn_tooltip_ping", 6, 1, true, program, none},
    {8, "loc_btn_tooltip_pallete_color", 5, 4, false, program, none},
    {9, "loc_btn_tooltip_magnifier", 5, 1, false, both, none},
    {10, nullptr, 1, 3, false, both, none},
    {11, "loc_btn_tooltip_to_change_mode_control", 6, 5, false, column, column},
    {12, "loc_btn_tooltip_range", 2, 1, false, none, both},
    {13, "loc_btn_tooltip_shift", 4, 1, false, none, both},
    {14, "loc_btn_tooltip_gain", 3, 2, false, none, program},
    {15, "loc_btn_tooltip_tvg", 2, 3, false, none, program},
    {16, "loc_btn_tooltip_power", 6, 2, false, none, program},
    {17, "loc_btn_tooltip_pulse_filter", 2, 2, false, none, both},
    {18, "loc_btn_tooltip_mode_view", 4, 2, false, none, both},
    {19, "loc_btn_tooltip_color_filter", 3, 3, false, none, both},
    {20, "loc_btn_tooltip_slides", 5, 2, true, none, both},
    {21, "loc_btn_tooltip_player", 1, 1, true, none, both},
    {22, "loc_btn_tooltip_profiles", 1, 4, true, none, program},
    {23, "loc_btn_tooltip_settings", 3, 1, true, both, both},
}};

const std::array<s_button_def, 6> play_buttons = {{
    {1003, "loc_btn_tooltip_left_full", 2, 6, false, none, none},
    {1001, "loc_btn_tooltip_left", 4, 5, false, none, none},
    {1000, "loc_btn_tooltip_play", 1, 5, true, none, none, "loc_btn_tooltip_pause"},
    {1002, "loc_btn_tooltip_right", 3, 5, false, none, none},
    {1004, "loc_btn_tooltip_right_full", 1, 6, false, none, none},
    {1005, "loc_btn_tooltip_choose", 6, 4, true, none, none},
}};

const std::array<s_button_def, 5> control_buttons = {{
    {100, nullptr, 2, 6, false, none, none},
    {101, nullptr, 3, 6, false, none, none},
    {102, nullptr, 5, 5, false, none, none},
    {103, nullptr, 1, 5, false, none, none},
    {104, nullptr, 1, 6, false, none, none},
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
  if (b.id == 11)
    return column;
  if (set == e_button_set::main_page || set == e_button_set::main_column)
    return b.id <= 9 || b.id == 23;
  return b.id >= 12 && b.id <= 23;
}

} // namespace s_core::s_app
