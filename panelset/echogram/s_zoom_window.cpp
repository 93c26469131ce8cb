/*
 * Keeps the magnifier's geometry in step with the pointer. Press picks what the pointer hits, drag
 * moves or resizes it and then clamps it to the grid, and release ends the drag. The handles are
 * derived from the source, so every change to the source is followed by place_handles. The
 * destination is likewise rebuilt from the frame whenever the frame is clamped.
 */
#include "panelset/echogram/s_zoom_window.h"

#include <algorithm>

namespace s_core::s_gui {
using s_graph::s_point;
using s_graph::s_rect;

namespace {

// Edges count as inside, so a point on the right or bottom edge still hits.
bool inside(const s_rect& r, const s_point& p) {
  return r.x <= p.x && p.x <= r.x + r.width && r.y <= p.y && p.y <= r.y + r.height;
}

// Within 0 .. room - size; 0 when the room is too small.
int hold_in(int at, int size, int room) {
  // Example: at 350 with size 200 in room 500 gives 300; in room 150 it gives 0, so a grid too
  // small pins the rectangle at its left or top.
  return std::max(0, std::min(at, room - size));
}

} // namespace

s_zoom_window::s_zoom_window() {
  place_handles();
}

void s_zoom_window::place_handles() {
  const int half = handle_size / 2;
  const s_rect& s = m_source;
  m_handles[bottom_left] = {s.x - half, s.y + s.height - half, handle_size, handle_size};
  m_handles[top_left] = {s.x - half, s.y - half, handle_size, handle_size};
  m_handles[bottom_right] = {s.x + s.width - half, s.y + s.height - half, handle_size, handle_size};
  m_handles[top_right] = {s.x + s.width - half, s.y - half, handle_size, handle_size};
}

void s_zoom_window::center(int width, int height) {
  m_frame.x = m_frame.y = 0;
  // Only the destination's position is set, 2 right and 7 down inside the frame, as
  // keep_frame_inside also places it.
  m_destination.x = m_frame.x + 2;
  m_destination.y = m_frame.y + 7;
  m_source.x = (width - m_source.width) / 2;
  m_source.y = (height - m_source.height) / 2;
  place_handles();
}

bool s_zoom_window::press(const s_point& p) {
  // Handles are tried before the source because they overlap its corners; where two handles
  // overlap, the first in enum order wins.
  for (int k = 0; k < 4; ++k)
    if (inside(m_handles[k], p)) {
      m_active = k;
      return true;
    }
  if (inside(m_source, p))
    m_moving_source = true;
  else if (inside(m_frame, p))
    m_moving_frame = true;
  return m_moving_source || m_moving_frame;
}

// Each call clears one flag at most, checking the source first, then the frame, then the handle.
bool s_zoom_window::release() {
  if (m_moving_source)
    m_moving_source = false;
  else if (m_moving_frame && m_active == no_handle)
    m_moving_frame = false;
  else if (m_active != no_handle)
    m_active = no_handle;
  else
    return false;
  return true;
}

bool s_zoom_window::drag(const s_point& p, const s_point& motion, int width, int height) {
  // Moves follow the pointer's motion, while a handle resize works from the pointer's own position
  // p.
  if (m_moving_source) {
    m_source.x += motion.x;
    m_source.y += motion.y;
    keep_source_inside(width, height);
  } else if (m_moving_frame) {
    m_frame.x += motion.x;
    m_frame.y += motion.y;
    keep_frame_inside(width, height);
  } else if (m_active != no_handle) {
    resize_source(p);
    keep_source_inside(width, height);
  } else {
    return false;
  }
  return true;
}

// The side is the smaller distance of the pointer from the corner that
// stays, held between 50 and 200.
void s_zoom_window::resize_source(const s_point& p) {
  const s_rect s = m_source;
  const int right = s.x + s.width, bottom = s.y + s.height;
  int side = 0;
  switch (m_active) {
  case bottom_left: // the top-right corner stays
    side = std::min(right - p.x, p.y - s.y);
    break;
  case top_left: // the bottom-right corner stays
    side = std::min(right - p.x, bottom - p.y);
    break;
  case top_right: // the bottom-left corner stays
    side = std::min(p.x - s.x, bottom - p.y);
    break;
  default: // bottom-right: the top-left corner stays
    side = std::min(p.x - s.x, p.y - s.y);
    break;
  }
  // Example: a pointer 30 left of and 80 below the corner that stays gives a side of 30, which is
  // raised to 50.
  side = std::clamp(side, int(min_source), int(destination_size));
  const bool left_moves = m_active == bottom_left || m_active == top_left;
  const bool top_moves = m_active == top_left || m_active == top_right;
  // The corner opposite the handle stays fixed because x or y is recomputed from the old right or
  // bottom edge.
  m_source = {left_moves ? right - side : s.x, top_moves ? bottom - side : s.y, side, side};
}

void s_zoom_window::keep_source_inside(int width, int height) {
  m_source.x = hold_in(m_source.x, m_source.width, width);
  m_source.y = hold_in(m_source.y, m_source.height, height);
  place_handles();
}

void s_zoom_window::keep_frame_inside(int width, int height) {
  m_frame.x = hold_in(m_frame.x, m_frame.width, width);
  m_frame.y = hold_in(m_frame.y, m_frame.height, height);
  m_destination = {m_frame.x + 2, m_frame.y + 7, destination_size, destination_size};
}

void s_zoom_window::keep_inside(int width, int height) {
  keep_source_inside(width, height);
  keep_frame_inside(width, height);
}

} // namespace s_core::s_gui
