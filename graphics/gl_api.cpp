/*
 * Holds the process's GL target pointer and two helpers: a whole-word search of an extension text,
 * and a reader that drains the GL error queue.
 */
#include "graphics/gl_api.h"

#include <cstring>

namespace s_core::s_graph {
namespace {

i_gl_target* g_target = nullptr;

// A context with errors pending keeps answering; never loop for ever on a
// broken driver.
constexpr int max_pending_errors = 64;

} // namespace

void set_gl_target(i_gl_target* target) {
  g_target = target;
}

i_gl_target* gl_target() {
  return g_target;
}

bool has_extension(const char* extensions, const char* name) {
  if (!extensions || !name || !*name)
    return false;
  const size_t length = std::strlen(name);
  // A match counts only when it is bounded by spaces or the text's ends, so "GL_EXT_foo" is not
  // found in "GL_EXT_foo_bar".
  for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool starts = p == extensions || p[-1] == ' ';
    const bool ends = p[length] == ' ' || p[length] == '\0';
    if (starts && ends)
      return true;
  }
  return false;
}

GLenum take_gl_errors() {
  const GLenum first = glGetError();
  if (first != GL_NO_ERROR)
    for (int i = 0; i < max_pending_errors && glGetError() != GL_NO_ERROR; ++i) {
    }
  return first;
}

} // namespace s_core::s_graph
