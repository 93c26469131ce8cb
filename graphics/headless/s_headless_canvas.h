#pragma once
#include "graphics/headless/s_gl_target_egl.h"
#include "shared/i_double_buffer.h"

namespace s_core::s_graph {

// A drawing surface bound to a headless window of a fixed size, sized to it
// and ready to draw: what tests and picture tools draw on. Made and used on
// one thread, whose main context it keeps current.
class s_headless_canvas {
public:
  s_headless_canvas(int width, int height);
  ~s_headless_canvas();
  s_headless_canvas(const s_headless_canvas&) = delete;
  s_headless_canvas& operator=(const s_headless_canvas&) = delete;

  // Null when the surface refused the window (logged by its init).
  i_double_buffer* surface() { return m_surface; }
  s_gl_target_egl& target() { return m_target; }
  // The frame drawn so far, rows top-down.
  s_rgba_image frame() { return m_target.read_frame(); }
  // Its top left corner alone: much less to read back for a small drawing.
  s_rgba_image frame(int width, int height) { return m_target.read_frame(width, height); }

private:
  s_gl_target_egl m_target;
  i_double_buffer* m_surface = nullptr;
};

} // namespace s_core::s_graph
