/*
 * Builds a double buffer on the canvas's headless target, dropping it if init refuses the target;
 * teardown runs done before release and closes the target last.
 */
#include "graphics/headless/s_headless_canvas.h"

namespace s_core::s_graph {

s_headless_canvas::s_headless_canvas(int width, int height) : m_target(width, height) {
  m_surface = create_double_buffer();
  // A surface whose init failed is released and left null, so the resize and clear below, and done
  // in the destructor, are skipped.
  if (m_surface && !m_surface->init(&m_target))
    safe_release(m_surface);
  if (m_surface) {
    m_surface->resize(width, height);
    m_surface->clear();
  }
}

s_headless_canvas::~s_headless_canvas() {
  if (m_surface)
    m_surface->done(&m_target);
  safe_release(m_surface);
  m_target.close();
}

} // namespace s_core::s_graph
