#pragma once
#include "graphics/gl_api.h"

namespace s_core::s_graph {

// Moves a rectangle of the window's frame some pixels to the left, as a
// scrolling picture moves. The GL leaves a blit whose source and destination
// overlap in one buffer undefined; Mesa's software drivers copy it row by
// row as memory moves, which costs a fraction of drawing the pixels. So the
// first move tries that on rows of known texels in a frame buffer of its
// own: where they come out moved, frames are moved in place; elsewhere
// through a texture of its own (two blits). Needs render-to-texture
// (fbo_probe) and glBlitFramebuffer (GL 3.0 or GL_ARB_framebuffer_object) or
// glBlitFramebufferEXT (GL_EXT_framebuffer_blit). UI thread, the window's
// context current.
class s_frame_scroll {
public:
  s_frame_scroll() = default;
  s_frame_scroll(const s_frame_scroll&) = delete;
  s_frame_scroll& operator=(const s_frame_scroll&) = delete;
  ~s_frame_scroll() = default; // release() first, with the context current

  // The pixels of (x, y, width, height) (GL window coordinates) at x + dx
  // and beyond go to x; the right-most dx columns keep theirs. False when
  // it cannot be done here (nothing is changed then).
  bool move_left(i_gl_target* target, int x, int y, int width, int height, int dx);
  // Lets the texture and frame buffer go.
  void release();

private:
  using blit_fn = void(APIENTRYP)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

  bool resolve(i_gl_target* target);
  bool ensure_scratch(int width, int height);
  // Whether an overlapping blit in the scratch frame buffer moves rows.
  bool moves_in_place();

  bool m_resolved = false;
  bool m_in_place = false;
  blit_fn m_blit = nullptr;
  GLuint m_texture = 0;
  GLuint m_frame = 0;
  int m_width = 0;
  int m_height = 0;
};

} // namespace s_core::s_graph
