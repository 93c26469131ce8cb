#pragma once
#include <array>

#include "shared/graph_types.h"

// The application's buttons: ids, icons of the 6 x 6 sheet
// "bmp_icon_big_normal", tooltips and the panels that carry them.
namespace s_core::s_app {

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
  const char* tooltip_down = nullptr; // play button 1000 when down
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
