/*
 * Renders into textures through one frame buffer that every object of this class shares. The first
 * object generates the GL name and the last one destroyed deletes it; `g_users` counts the objects
 * in between. `attach` puts a bitmap's texture on the shared buffer and records it in
 * `g_attached`, so attaching the same texture again only refreshes the sizes. `bind`/`unbind`
 * switch GL drawing between that buffer and the window.
 */
#include "graphics/s_frame_buffer_object_ogl.h"

#include <atomic>
#include <new>

#include "graphics/fbo_probe.h"
#include "graphics/frame_buffer_state.h"

namespace s_core::s_graph {
namespace {

// The shared frame buffer: its GL name (0 = none) and the objects using it.
GLuint g_name = 0;
unsigned g_users = 0;
// The texture attached to it (0 = none or unknown).
std::atomic<GLuint> g_attached{0};

bool supported() {
  return fbo_probe().answer(gl_target());
}

} // namespace

// Clears the record only if it still names `texture`; a different texture's record is left alone.
// The next attach of that name then takes the full path.
void forget_attached_texture(GLuint texture) {
  GLuint expected = texture;
  g_attached.compare_exchange_strong(expected, 0);
}

i_frame_buffer_object* create_frame_buffer() {
  if (!supported())
    return nullptr;
  return new (std::nothrow) s_frame_buffer_object_ogl();
}

bool is_frame_buffer_supported() {
  return supported();
}

// Allowing resets the probe; disallowing makes it refuse, so `supported()` and
// `create_frame_buffer` fail.
void try_use_fbo(bool allow) {
  if (allow)
    fbo_probe().reset();
  else
    fbo_probe().refuse();
}

s_frame_buffer_object_ogl::s_frame_buffer_object_ogl() {
  // If generation fails, `g_name` stays 0 and every method here becomes a no-op, but the object is
  // still counted.
  if (!g_name) {
    fbo_probe().api().gen_framebuffers(1, &g_name);
    g_attached = 0;
  }
  ++g_users;
}

s_frame_buffer_object_ogl::~s_frame_buffer_object_ogl() {
  // Only the last user deletes, after unbinding so the window is the target again.
  if (--g_users != 0 || !g_name)
    return;
  const s_fbo_api& gl = fbo_probe().api();
  gl.bind_framebuffer(GL_FRAMEBUFFER_EXT, 0);
  gl.delete_framebuffers(1, &g_name);
  g_name = 0;
  g_attached = 0;
}

bool s_frame_buffer_object_ogl::attach(i_bitmap* bitmap) {
  if (!bitmap || !supported() || !g_name)
    return false;
  const GLuint texture = bitmap->texture_id();
  // Texture 0 never takes this shortcut. Attach A, then B, then A again: the third call goes the
  // full way because the record holds B.
  if (texture && g_attached == texture) {
    m_width = bitmap->texture_width();
    m_height = bitmap->texture_height();
    return true;
  }
  const s_fbo_api& gl = fbo_probe().api();
  gl.bind_framebuffer(GL_FRAMEBUFFER_EXT, g_name);
  gl.framebuffer_texture_2d(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  const bool complete = gl.check_framebuffer_status(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  // The window stays the target; drawing into the texture needs a later `bind`.
  gl.bind_framebuffer(GL_FRAMEBUFFER_EXT, 0);
  // An incomplete buffer records nothing and reports size 0.
  g_attached = complete ? texture : 0;
  m_width = complete ? bitmap->texture_width() : 0;
  m_height = complete ? bitmap->texture_height() : 0;
  return complete;
}

void s_frame_buffer_object_ogl::bind() {
  if (g_name)
    fbo_probe().api().bind_framebuffer(GL_FRAMEBUFFER_EXT, g_name);
}

void s_frame_buffer_object_ogl::unbind() {
  if (g_name)
    fbo_probe().api().bind_framebuffer(GL_FRAMEBUFFER_EXT, 0);
}

} // namespace s_core::s_graph
