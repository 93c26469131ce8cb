#include "graphics/colors/gradient.h"

#include <algorithm>

namespace s_core::s_colors {
namespace {

// previous + truncate((current - previous) * f), channel by channel. f is
// kept within 0 to 1, which rounding with a large offset may leave.
tpl_s_color<uint8_t> blend(const tpl_s_color<uint8_t>& previous, const tpl_s_color<uint8_t>& current,
                           float f) {
  f = std::clamp(f, 0.0f, 1.0f);
  const auto channel = [f](uint8_t from, uint8_t to) {
    return uint8_t(int(from) + int(float(int(to) - int(from)) * f));
  };
  return {channel(previous.r, current.r), channel(previous.g, current.g), channel(previous.b, current.b),
          channel(previous.a, current.a)};
}

} // namespace

bool gradient_color(const std::vector<s_gradient_stop>& stops, float p, float offset, int mode,
                    tpl_s_color<uint8_t>* out) {
  if (mode < 0 || mode > 2)
    return false;
  const auto position = [mode](const s_gradient_stop& s) { return mode == 2 ? s.pos_a : s.pos_b; };
  // The first stop at or above p is the current one; the stop before it (or
  // the first stop itself) the previous one.
  const s_gradient_stop* previous = stops.empty() ? nullptr : &stops.front();
  const s_gradient_stop* current = nullptr;
  for (const auto& stop : stops) {
    if (position(stop) + offset < p) {
      previous = &stop;
      continue;
    }
    current = &stop;
    break;
  }
  if (!current)
    return false;
  // Both positions compared by pos_b, in mode 2 too. Previous lies strictly
  // below p and current at or above it, so the blend never divides by 0.
  if (mode == 0 || previous->pos_b == current->pos_b)
    *out = current->color;
  else if (mode == 2 && previous->group != current->group)
    *out = previous->color;
  else
    *out = blend(previous->color, current->color,
                 (p - position(*previous) - offset) / (position(*current) - position(*previous)));
  return true;
}

} // namespace s_core::s_colors
