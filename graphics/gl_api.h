#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

#include "shared/export.h"
#include "shared/i_gl_target.h"

namespace s_core::s_graph {

// The target whose main context the surface made current. The extension
// probes read its extension text and resolve entry points through it; null
// before a surface is initialised (the probes then find nothing). UI thread.
KVR_EXPORT void set_gl_target(i_gl_target* target);
KVR_EXPORT i_gl_target* gl_target();

// Whether a space-separated extension text names the extension as a whole word.
KVR_EXPORT bool has_extension(const char* extensions, const char* name);

// Resolves one entry point into a typed pointer; true when it was found.
template <class F> bool resolve_proc(i_gl_target* target, const char* name, F& out) {
  out = reinterpret_cast<F>(target->get_proc_address(name));
  return out != nullptr;
}

// The first pending GL error (GL_NO_ERROR when none) after reading them all,
// so the next check starts clean.
GLenum take_gl_errors();

} // namespace s_core::s_graph
