/*
 * Keeps the process's list of paint covers under its own mutex, and the state of one covered pass,
 * and cuts a frame's rectangle into the parts that covers hide. find_covers asks each listed cover
 * for its opaque rectangle, and cut_by_covers gives each part to the first cover hiding it. A
 * covered pass over such a part draws into an empty region, which reach_paint_cover opens to the
 * part once the cover control is reached and still opaque; end_covered_pass reports whether that
 * happened and clears the pass.
 */
#include "panelset/controls/paint_cover.h"

#include <algorithm>
#include <mutex>

namespace s_core::s_gui {
using s_graph::s_rect;
namespace {

std::mutex g_covers_lock;
std::vector<i_paint_cover*> g_covers; // g_covers_lock

// The pass under way (UI thread).
struct s_covered_pass {
  const i_gui_ctrl* ctrl = nullptr;
  i_paint_cover* cover = nullptr;
  i_gui_ctrl* root = nullptr;
  s_rect rect{};
  bool opened = false;
};
s_covered_pass g_pass;

s_rect intersection(const s_rect& a, const s_rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool contains(const s_rect& outer, const s_rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// What is left of `part` outside `hole`, which lies partly inside it: the
// bands above and below, then left and right between them.
void subtract(const s_rect& part, const s_rect& hole, std::vector<s_rect>& out) {
  const s_rect in = intersection(part, hole);
  const int bottom = part.y + part.height, right = part.x + part.width;
  if (in.y > part.y)
    out.push_back({part.x, part.y, part.width, in.y - part.y});
  if (in.y + in.height < bottom)
    out.push_back({part.x, in.y + in.height, part.width, bottom - in.y - in.height});
  if (in.x > part.x)
    out.push_back({part.x, in.y, in.x - part.x, in.height});
  if (in.x + in.width < right)
    out.push_back({in.x + in.width, in.y, right - in.x - in.width, in.height});
}

} // namespace

bool painted_with(i_gui_ctrl* ctrl, i_gui_ctrl* root) {
  // Climbs from `ctrl` to its topmost ancestor, failing at the first hidden or sizeless one; only
  // a tree whose top is `root` counts.
  i_gui_ctrl* top = ctrl;
  for (i_gui_ctrl* c = ctrl; c; c = c->get_parent()) {
    if (!c->is_visible() || !c->has_size())
      return false;
    top = c;
  }
  return top == root;
}

void add_paint_cover(i_paint_cover* cover) {
  std::lock_guard<std::mutex> hold(g_covers_lock);
  g_covers.push_back(cover);
}

void remove_paint_cover(i_paint_cover* cover) {
  std::lock_guard<std::mutex> hold(g_covers_lock);
  std::erase(g_covers, cover);
}

void cut_by_covers(const s_rect& rect, const std::vector<s_cover_rect>& covers,
                   std::vector<s_paint_piece>& out) {
  out.clear();
  std::vector<s_rect> open{rect}, left;
  for (const s_cover_rect& c : covers) {
    left.clear();
    for (const s_rect& part : open) {
      const s_rect in = intersection(part, c.rect);
      // A part the cover misses, or meets in fewer than 4096 pixels, stays open whole for the
      // covers after it.
      if (int64_t(in.width) * in.height < min_cover_area) {
        left.push_back(part);
        continue;
      }
      out.push_back({in, c.cover});
      // For a part {0, 0, 200, 100} and a cover at {50, 0, 100, 100}, the cover takes the middle
      // and subtract leaves {0, 0, 50, 100} and {150, 0, 50, 100} open for later covers.
      subtract(part, c.rect, left);
    }
    open.swap(left);
  }
  for (const s_rect& part : open)
    out.push_back({part, nullptr});
}

void find_covers(i_gui_ctrl* root, s_graph::i_double_buffer* surface, std::vector<s_cover_rect>& out) {
  out.clear();
  std::vector<i_paint_cover*> covers;
  {
    std::lock_guard<std::mutex> hold(g_covers_lock);
    // The list is copied under the lock so that opaque_rect runs with the lock released.
    covers = g_covers;
  }
  for (i_paint_cover* cover : covers) {
    s_rect rect{};
    if (cover->opaque_rect(root, surface, &rect) && rect.width > 0 && rect.height > 0)
      out.push_back({rect, cover});
  }
  // A cover that takes in a neighbour's comes first, and takes its part.
  std::stable_sort(out.begin(), out.end(), [](const s_cover_rect& a, const s_cover_rect& b) {
    // Areas are multiplied in 64 bits; stable_sort keeps the registration order among covers of
    // equal area.
    return int64_t(a.rect.width) * a.rect.height > int64_t(b.rect.width) * b.rect.height;
  });
}

void begin_covered_pass(s_graph::i_double_buffer* surface, i_gui_ctrl* root, const s_rect& rect,
                        i_paint_cover* cover) {
  g_pass = {cover->cover_ctrl(), cover, root, rect, false};
  const s_rect nothing{0, 0, 0, 0};
  // The region starts as an empty rectangle; reach_paint_cover later opens it to the part.
  surface->begin_region(&nothing);
}

void reach_paint_cover(const i_gui_ctrl* ctrl, s_graph::i_double_buffer* surface) {
  if (ctrl != g_pass.ctrl || g_pass.opened)
    return;
  // Something painted earlier in the pass may have changed it (a palette
  // bar uploads its palette when it draws).
  s_rect now{};
  // Drawing is opened only while the cover still hides the whole part; otherwise the region stays
  // empty and end_covered_pass returns false.
  if (!g_pass.cover->opaque_rect(g_pass.root, surface, &now) || !contains(now, g_pass.rect))
    return;
  g_pass.opened = true;
  surface->begin_region(&g_pass.rect);
}

bool end_covered_pass() {
  const bool opened = g_pass.opened;
  g_pass = {};
  return opened;
}

} // namespace s_core::s_gui
