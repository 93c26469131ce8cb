#pragma once
#include <array>

#include "shared/graph_types.h"

// The application's buttons: ids, icons of the 6 x 6 sheet
// "bmp_icon_big_normal", tooltips and the panels that carry them.
namespace s_core::s_app {

// The application's buttons by id. The ids are what the panels, the screens
// and the operator's hand know a button by: they stay as they are.
enum class e_button : unsigned {
  ext_view = 0,
  screenshot = 1,
  recorder = 2,
  automode = 3,
  ascope = 4,
  alarm = 5,
  event_mark = 6,
  ping = 7,
  palette = 8,
  magnifier = 9,
  blank = 10, // an icon, no action
  swap_columns = 11,
  range = 12,
  shift = 13,
  gain = 14,
  tvg = 15,
  power = 16,
  pulse_filter = 17,
  view_mode = 18,
  color_filter = 19,
  slides = 20,
  player = 21,
  profiles = 22,
  settings = 23,
  // The control panels' step row; only closing reaches the application.
  to_min = 100,
  step_down = 101,
  close_control = 102,
  step_up = 103,
  to_max = 104,
  // The play panels'.
  play = 1000,
  page_back = 1001,
  page_forward = 1002,
  to_begin = 1003,
  to_end = 1004,
  choose = 1005,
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

// The buttons of the four button panels, by id.
extern const std::array<s_button_def, 24> button_table;
// The play panels' buttons in the order they are added.
extern const std::array<s_button_def, 6> play_buttons;
// The control panels' buttons.
extern const std::array<s_button_def, 5> control_buttons;

// Whether the button is on the panel (pages exist only in the display
// program).
bool button_in_set(const s_button_def& b, e_button_set set, bool embedded);
// Whether the panel gets the button's tooltip.
bool tooltip_in_set(const s_button_def& b, e_button_set set);

inline s_graph::s_sprite_cell icon_cell(const s_button_def& b) {
  return {b.column, b.row, 6, 6};
}

} // namespace s_core::s_app
