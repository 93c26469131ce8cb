#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/tpl_s_color.h"

namespace s_core::s_colors {

// One stop of a colour scheme. Positions are fractions of the level range:
// pos_b for gradient modes 0 and 1, pos_a for mode 2, whose bands are the
// stop groups.
template <class C> struct tpl_s_gradient_stop {
  C color;
  float pos_a = 0;
  float pos_b = 0;
  int group = 0;
};

using s_gradient_stop = tpl_s_gradient_stop<tpl_s_color<uint8_t>>;

// The stops of one scheme in the order they were added.
template <class C> class tpl_s_gradient_color {
public:
  void add(const tpl_s_gradient_stop<C>& stop) { m_stops.push_back(stop); }
  void clear() { m_stops.clear(); }
  const std::vector<tpl_s_gradient_stop<C>>& stops() const { return m_stops; }

private:
  std::vector<tpl_s_gradient_stop<C>> m_stops;
};

// The colour at position p (0 to 1) of the stops under gradient `mode`,
// every stop position moved by `offset`. False, and `out` untouched, when no
// stop lies at or above p or the mode is unknown.
bool gradient_color(const std::vector<s_gradient_stop>& stops, float p, float offset, int mode,
                    tpl_s_color<uint8_t>* out);

} // namespace s_core::s_colors
