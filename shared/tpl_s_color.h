#pragma once
#include <cstdint>

namespace s_core::s_colors {

// A colour of four components: every drawing call, colour scheme and theme
// colour uses it over unsigned 8-bit values (255 = full, alpha 255 = opaque).
template <class T> struct tpl_s_color {
  T r = 0;
  T g = 0;
  T b = 0;
  T a = 0;

  bool operator==(const tpl_s_color&) const = default;
};

} // namespace s_core::s_colors
