/*
 * Holds the process's one paint area as a rectangle and a flag, and tests rectangles against it;
 * with no area set, every test answers true.
 */
#include "panelset/controls/paint_area.h"

namespace s_core::s_gui {
namespace {

s_graph::s_rect g_area{};
bool g_area_set = false;

} // namespace

const s_graph::s_rect* paint_area() {
  return g_area_set ? &g_area : nullptr;
}

void set_paint_area(const s_graph::s_rect* rect) {
  g_area_set = rect != nullptr;
  if (rect)
    g_area = *rect;
}

bool in_paint_area(const s_graph::s_rect& rect) {
  if (!g_area_set)
    return true;
  // Widens `rect` by paint_overdraw each way: with the area at x 100, width 50, a control at x 155
  // at the same height still counts (147 < 150), though meets_paint_area says no.
  const int m = paint_overdraw;
  return rect.x - m < g_area.x + g_area.width && g_area.x < rect.x + rect.width + m &&
         rect.y - m < g_area.y + g_area.height && g_area.y < rect.y + rect.height + m;
}

bool meets_paint_area(const s_graph::s_rect& rect) {
  if (!g_area_set)
    return true;
  return rect.x < g_area.x + g_area.width && g_area.x < rect.x + rect.width &&
         rect.y < g_area.y + g_area.height && g_area.y < rect.y + rect.height;
}

bool wholly_in_paint_area(const s_graph::s_rect& rect) {
  if (!g_area_set)
    return true;
  return g_area.x <= rect.x && rect.x + rect.width <= g_area.x + g_area.width && g_area.y <= rect.y &&
         rect.y + rect.height <= g_area.y + g_area.height;
}

} // namespace s_core::s_gui
