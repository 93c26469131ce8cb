#pragma once
#include "shared/i_dyn_color_tbl.h"

namespace s_core::s_colors {

// Adds the built-in schemes of shared/color_schemes.h, stops and named
// colours, in the order of that table; the last one stays selected.
void add_builtin_schemes(i_dyn_color_tbl* table);

} // namespace s_core::s_colors
