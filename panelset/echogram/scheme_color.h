#pragma once
#include "shared/i_dyn_color_tbl.h"
#include "shared/tpl_s_color.h"

namespace s_core::s_gui {

// The current scheme's colour of that name; `kept` when the scheme lacks it.
inline s_colors::tpl_s_color<uint8_t> scheme_color(s_colors::i_dyn_color_tbl* table, const wchar_t* name,
                                                   s_colors::tpl_s_color<uint8_t> kept) {
  table->named_color(name, &kept);
  return kept;
}

} // namespace s_core::s_gui
