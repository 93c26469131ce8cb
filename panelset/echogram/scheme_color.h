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

// A colour greyed for a value that is not current (a depth from lines that
// stopped, a lost transceiver's texts): three quarters of the way to mid
// grey, so that fill and outline keep their order of lightness but stand
// far apart from the live colours.
inline s_colors::tpl_s_color<uint8_t> greyed(const s_colors::tpl_s_color<uint8_t>& live) {
  const auto grey = [](uint8_t c) { return uint8_t(128 + (int(c) - 128) / 4); };
  return {grey(live.r), grey(live.g), grey(live.b), live.a};
}

} // namespace s_core::s_gui
