/*
 * An off-screen GL target over EGL: a surfaceless Mesa display, an RGBA pbuffer of m_width by
 * m_height, and a main context plus a second context sharing its objects for another thread. Setup
 * is split into steps, each returning false with an EGL error code in *error: open_drawable,
 * choose_format, set_format, create_context, create_thread_context and make_current, each relying
 * on members the earlier ones set. describe_format checks the chosen config again. The text
 * queries and read_frame read from whichever context is current. close() undoes everything and may
 * be called more than once.
 */
#include "graphics/headless/s_gl_target_egl.h"

#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace s_core::s_graph {
namespace {

// Stores the pending EGL error and returns false, so a failing step can end with return
// failed(error).
bool failed(uint32_t* error) {
  *error = static_cast<uint32_t>(eglGetError());
  return false;
}

// Gives -1 when the attribute cannot be read, and -1 never matches the checks below.
EGLint attribute(EGLDisplay display, EGLConfig config, EGLint name) {
  EGLint value = -1;
  eglGetConfigAttrib(display, config, name, &value);
  return value;
}

// The format asked of a window: 32 colour bits of RGBA, nothing else.
bool is_plain_rgba(EGLDisplay display, EGLConfig config) {
  return attribute(display, config, EGL_BUFFER_SIZE) == 32 &&
         attribute(display, config, EGL_ALPHA_SIZE) == 8 && attribute(display, config, EGL_DEPTH_SIZE) == 0 &&
         attribute(display, config, EGL_STENCIL_SIZE) == 0;
}

// Gives an empty text instead of null when GL returns none, so callers can pass it on to string
// functions.
const char* gl_text(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

} // namespace

bool s_gl_target_egl::open_drawable(uint32_t* error) {
  // Mesa's software renderer on every machine, GPU or not, so pictures and
  // pixel tests come out the same everywhere (unless the caller chose otherwise).
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  const auto get_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // Only the surfaceless platform is accepted. When it is missing, EGL_BAD_DISPLAY is reported
  // without asking EGL for an error.
  if (!client || !std::strstr(client, "EGL_MESA_platform_surfaceless") || !get_display) {
    *error = EGL_BAD_DISPLAY;
    return false;
  }
  m_display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  // A display that fails to initialise is dropped, so close() later does nothing.
  if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr)) {
    m_display = EGL_NO_DISPLAY;
    return failed(error);
  }
  return true;
}

bool s_gl_target_egl::choose_format(uint32_t* error) {
  const EGLint wanted[] = {EGL_SURFACE_TYPE,
                           EGL_PBUFFER_BIT,
                           EGL_RENDERABLE_TYPE,
                           EGL_OPENGL_BIT,
                           EGL_RED_SIZE,
                           8,
                           EGL_GREEN_SIZE,
                           8,
                           EGL_BLUE_SIZE,
                           8,
                           EGL_ALPHA_SIZE,
                           8,
                           EGL_NONE};
  // At most 64 configs are examined, so a plain RGBA config beyond them is not found.
  EGLConfig configs[64];
  EGLint count = 0;
  if (!eglChooseConfig(m_display, wanted, configs, 64, &count))
    return failed(error);
  // The listed colour sizes are minimums to eglChooseConfig, so each candidate is checked again
  // for exactly 32 bits, 8 of alpha, and no depth or stencil.
  for (EGLint i = 0; i < count; ++i)
    if (is_plain_rgba(m_display, configs[i])) {
      m_config = configs[i];
      return true;
    }
  *error = EGL_BAD_MATCH;
  return false;
}

bool s_gl_target_egl::set_format(uint32_t* error) {
  const EGLint size[] = {EGL_WIDTH, m_width, EGL_HEIGHT, m_height, EGL_NONE};
  m_surface = eglCreatePbufferSurface(m_display, m_config, size);
  // The pbuffer gets the target's size; on failure the EGL error is read.
  return m_surface != EGL_NO_SURFACE || failed(error);
}

bool s_gl_target_egl::create_context(uint32_t* error) {
  if (!eglBindAPI(EGL_OPENGL_API))
    return failed(error);
  // No attributes: the compatibility profile, which keeps immediate mode.
  m_context = eglCreateContext(m_display, m_config, EGL_NO_CONTEXT, nullptr);
  return m_context != EGL_NO_CONTEXT || failed(error);
}

bool s_gl_target_egl::create_thread_context(uint32_t* error) {
  // Shares objects with the main context, so create_context must have succeeded first.
  m_thread_context = eglCreateContext(m_display, m_config, m_context, nullptr);
  return m_thread_context != EGL_NO_CONTEXT || failed(error);
}

bool s_gl_target_egl::make_current(uint32_t* error) {
  return eglMakeCurrent(m_display, m_surface, m_surface, m_context) || failed(error);
}

bool s_gl_target_egl::describe_format(uint32_t* error) {
  if (is_plain_rgba(m_display, m_config))
    return true;
  *error = EGL_BAD_CONFIG;
  return false;
}

// Needs the thread context, which is bound with no draw or read surface.
bool s_gl_target_egl::make_thread_context_current() {
  return m_thread_context != EGL_NO_CONTEXT &&
         eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_thread_context);
}

void s_gl_target_egl::release_thread_context() {
  if (m_display == EGL_NO_DISPLAY)
    return;
  // Unbinds whatever context this thread holds, then frees EGL's per-thread state.
  eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglReleaseThread();
}

bool s_gl_target_egl::swap_buffers() {
  return m_surface != EGL_NO_SURFACE && eglSwapBuffers(m_display, m_surface);
}

// A pbuffer is never shown: its one buffer keeps every frame drawn.
bool s_gl_target_egl::can_present_region() {
  return m_surface != EGL_NO_SURFACE;
}

// The rectangle is ignored; success only needs a surface.
bool s_gl_target_egl::present_region(int, int, int, int) {
  return m_surface != EGL_NO_SURFACE;
}

void s_gl_target_egl::close() {
  if (m_display == EGL_NO_DISPLAY)
    return;
  // Unbinds first, so the contexts and surface are no longer current when they are destroyed.
  eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (m_context != EGL_NO_CONTEXT)
    eglDestroyContext(m_display, m_context);
  if (m_thread_context != EGL_NO_CONTEXT)
    eglDestroyContext(m_display, m_thread_context);
  if (m_surface != EGL_NO_SURFACE)
    eglDestroySurface(m_display, m_surface);
  // Handles are reset to their empty values, so a second close() returns early and setup can start
  // over.
  m_context = m_thread_context = EGL_NO_CONTEXT;
  m_surface = EGL_NO_SURFACE;
  m_config = nullptr;
  m_display = EGL_NO_DISPLAY;
}

void* s_gl_target_egl::get_proc_address(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

const char* s_gl_target_egl::vendor() {
  return gl_text(GL_VENDOR);
}
const char* s_gl_target_egl::renderer() {
  return gl_text(GL_RENDERER);
}
const char* s_gl_target_egl::version() {
  return gl_text(GL_VERSION);
}
const char* s_gl_target_egl::extensions() {
  return gl_text(GL_EXTENSIONS);
}

s_rgba_image s_gl_target_egl::read_frame(int width, int height) {
  s_rgba_image image;
  // The requested size is clamped to the pbuffer's, so a larger request gives the whole frame and
  // a negative one an empty image.
  image.width = std::clamp(width, 0, m_width);
  image.height = std::clamp(height, 0, m_height);
  image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
  if (image.pixels.empty())
    return image;
  std::vector<uint8_t> bottom_up(image.pixels.size());
  // Rows are packed without padding, matching the width * 4 bytes per row used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL counts rows from the bottom: the top rows start that far up.
  glReadPixels(0, m_height - image.height, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
               bottom_up.data());
  const size_t row = size_t(image.width) * 4;
  // Flips the rows so the image starts at the top. Example: with height 3, GL row 2 becomes image
  // row 0.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&image.pixels[size_t(y) * row], &bottom_up[size_t(image.height - 1 - y) * row], row);
  return image;
}

} // namespace s_core::s_graph
