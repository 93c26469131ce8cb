#pragma once
#include <GL/gl.h>

namespace s_core::s_graph {

// A bitmap deleting its texture calls this, so that a later texture given the
// same name is never taken for the one still recorded as attached to the
// shared frame buffer. Any thread (the picture loader releases bitmaps too).
void forget_attached_texture(GLuint texture);

} // namespace s_core::s_graph
