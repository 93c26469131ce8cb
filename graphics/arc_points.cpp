#include "graphics/arc_points.h"

#include <cmath>

namespace s_core::s_graph {

bool append_arc(s_pointf* points, size_t capacity, size_t* count, float cx, float cy, float radius,
                float from, float to, float step) {
  if (!(step > 0))
    return false;
  size_t n = *count;
  const auto put = [&](float angle) {
    if (n >= capacity)
      return false;
    points[n++] = {radius * std::cos(angle) + cx, radius * std::sin(angle) + cy};
    return true;
  };
  if (!put(from))
    return false;
  // A step too small to move a large angle stalls; the room ends the loop then.
  for (float angle = from + step; angle < to; angle += step)
    if (!put(angle))
      return false;
  if (!put(to))
    return false;
  *count = n;
  return true;
}

} // namespace s_core::s_graph
