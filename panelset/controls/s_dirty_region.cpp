/*
 * Collects a frame's dirty rectangles clipped to the window, merging those that overlap or touch,
 * and falls back to the whole window once they grow too many or too large; rects() hands out
 * whichever list applies.
 */
#include "panelset/controls/s_dirty_region.h"

#include <algorithm>
#include <cstdint>

namespace s_core::s_gui {
using s_graph::s_rect;
namespace {

// Rectangles that overlap or share an edge.
bool meet(const s_rect& a, const s_rect& b) {
  // Shared edges count, so {0, 0, 10, 10} and {10, 0, 10, 10} join into {0, 0, 20, 10}.
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

s_rect bounds(const s_rect& a, const s_rect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

int64_t area(const s_rect& r) {
  return int64_t(r.width) * r.height;
}

} // namespace

void s_dirty_region::reset(int width, int height) {
  m_width = width;
  m_height = height;
  m_all = false;
  m_rects.clear();
}

void s_dirty_region::add(const s_rect& rect) {
  if (m_all)
    return;
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, m_width), y1 = std::min(rect.y + rect.height, m_height);
  // Rectangles wholly outside the window, or empty once clipped, add nothing.
  if (x1 <= x0 || y1 <= y0)
    return;
  s_rect joined{x0, y0, x1 - x0, y1 - y0};
  // A joined rectangle may now meet others it did not before.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = m_rects.begin(); it != m_rects.end(); ++it)
      if (meet(*it, joined)) {
        joined = bounds(*it, joined);
        m_rects.erase(it);
        merged = true;
        break;
      }
  }
  m_rects.push_back(joined);
  int64_t covered = 0;
  for (const s_rect& r : m_rects)
    covered += area(r);
  // Goes whole past eight rectangles or past nine tenths of the window: on 100 by 100, more than
  // 9000 pixels.
  if (m_rects.size() > max_rects || covered * 10 > int64_t(m_width) * m_height * 9)
    m_all = true;
}

const std::vector<s_rect>& s_dirty_region::rects() {
  if (!m_all)
    return m_rects;
  m_whole.assign(1, s_rect{0, 0, m_width, m_height});
  return m_whole;
}

} // namespace s_core::s_gui
