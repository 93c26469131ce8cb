#pragma once
#include <cstddef>
#include <cstring>
#include <iterator>

namespace s_core::s_colors {

// A built-in colour scheme: the name profiles store and peers send, the theme
// variant it belongs to (0 day, 1 dusk, 2 night) and, for the day schemes the
// display page offers, the language key of its entry there.
struct s_color_scheme {
  const char* name;
  unsigned char variant;
  const char* language_key; // null: not offered
};

// The built-in schemes, in the order the colour table adds them (the last one
// stays current). The day schemes' order is the display page's list and the
// day palette the application keeps while dusk or night shows.
inline constexpr s_color_scheme color_schemes[] = {
    {"white_theme", 0, "loc_palette_white"}, {"blue_theme", 0, "loc_palette_blue"},
    {"blue_dusk_theme", 1, nullptr},         {"black_theme", 0, "loc_palette_black"},
    {"black_night_theme", 2, nullptr},
};
inline constexpr size_t color_scheme_count = std::size(color_schemes);

inline constexpr size_t day_scheme_count = [] {
  size_t n = 0;
  for (const s_color_scheme& s : color_schemes)
    n += s.variant == 0;
  return n;
}();

// The day scheme at `index` of the display page's list, or null.
inline const s_color_scheme* day_scheme(size_t index) {
  for (const s_color_scheme& s : color_schemes)
    if (s.variant == 0 && index-- == 0)
      return &s;
  return nullptr;
}

// The index of the day scheme `name` in the display page's list, or -1.
inline int day_scheme_index(const char* name) {
  int index = 0;
  for (const s_color_scheme& s : color_schemes) {
    if (s.variant != 0)
      continue;
    if (name && std::strcmp(s.name, name) == 0)
      return index;
    ++index;
  }
  return -1;
}

// The scheme a theme variant shows: by day the day scheme at `day_index`
// (the first for an index out of range), at dusk and night their own; any
// variant past night shows the night scheme.
inline const char* variant_scheme(unsigned char variant, size_t day_index) {
  if (variant == 0) {
    const s_color_scheme* day = day_scheme(day_index);
    return (day ? day : day_scheme(0))->name;
  }
  const unsigned char wanted = variant == 1 ? 1 : 2;
  for (const s_color_scheme& s : color_schemes)
    if (s.variant == wanted)
      return s.name;
  return day_scheme(0)->name;
}

} // namespace s_core::s_colors
