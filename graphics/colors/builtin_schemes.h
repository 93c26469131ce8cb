#pragma once
#include "shared/i_dyn_color_tbl.h"

namespace s_core::s_colors {

// Adds the five built-in schemes, stops and named colours, in the order
// "white_theme", "blue_theme", "blue_dusk_theme", "black_theme",
// "black_night_theme"; the last one stays selected.
void add_builtin_schemes(i_dyn_color_tbl* table);

} // namespace s_core::s_colors
