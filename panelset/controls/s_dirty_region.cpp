#include "panelset/controls/s_dirty_region.h"

#include <algorithm>
#include <cstdint>

namespace s_core::s_gui {
using s_graph::s_rect;
namespace {

// Rectangles that overlap or share an edge.
bool meet(const s_rect& a, const s_rect& b) {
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

bool overlap(const s_rect& a, const s_rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

s_rect cut(const s_rect& a, const s_rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

bool contains(const s_rect& outer, const s_rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

} // namespace

void s_dirty_region::reset(int width, int height) {
  m_width = width;
  m_height = height;
  m_all = false;
  m_rects.clear();
  m_scrolls.clear();
}

void s_dirty_region::add(const s_rect& rect) {
  if (m_all)
    return;
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, m_width), y1 = std::min(rect.y + rect.height, m_height);
  if (x1 <= x0 || y1 <= y0)
    return;
  s_rect joined{x0, y0, x1 - x0, y1 - y0};
  // A joined rectangle may now meet others it did not before.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = m_rects.begin(); it != m_rects.end(); ++it)
      if (meet(*it, joined) && area(bounds(*it, joined)) <= area(*it) + area(joined) + join_slack) {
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
  if (m_rects.size() > max_rects || covered * 10 > int64_t(m_width) * m_height * 9)
    m_all = true;
}

void s_dirty_region::add_scroll(const s_rect& rect, int dx) {
  const s_rect r = cut(rect, {0, 0, m_width, m_height});
  if (m_all || dx <= 0 || r.width <= 0 || r.height <= 0)
    return;
  if (dx >= r.width) {
    add(r);
    return;
  }
  m_scrolls.push_back({r, dx});
  add({r.x + r.width - dx, r.y, dx, r.height});
}

bool s_dirty_region::meets_scroll(const s_rect& rect) const {
  return std::any_of(scrolls().begin(), scrolls().end(),
                     [&](const s_scroll& scroll) { return overlap(rect, scroll.rect); });
}

void s_dirty_region::settle_scrolls() {
  if (m_all)
    return;
  std::vector<s_scroll> kept;
  for (const s_scroll& scroll : m_scrolls) {
    bool covered = false;
    for (const s_rect& r : m_rects)
      covered = covered || contains(r, scroll.rect);
    if (!covered)
      kept.push_back(scroll);
  }
  m_scrolls.swap(kept);
  std::vector<s_rect> moved;
  for (const s_scroll& scroll : m_scrolls)
    for (const s_rect& r : m_rects)
      if (overlap(r, scroll.rect)) {
        const s_rect inside = cut(r, scroll.rect);
        moved.push_back(cut({inside.x - scroll.dx, inside.y, inside.width, inside.height}, scroll.rect));
      }
  for (const s_rect& r : moved)
    add(r);
}

const std::vector<s_rect>& s_dirty_region::rects() {
  if (!m_all)
    return m_rects;
  m_whole.assign(1, s_rect{0, 0, m_width, m_height});
  return m_whole;
}

} // namespace s_core::s_gui
