#pragma once
#include <EGL/egl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/i_gl_target.h"

namespace s_core::s_graph {

// A frame read back from a drawable: rows top-down, 4 bytes (R, G, B, A) a pixel.
struct s_rgba_image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

// A window without a screen: an EGL pbuffer of a fixed size on Mesa's
// surfaceless platform and its software renderer, so tests and picture tools
// draw with no display server and get the same pixels on every machine. The
// thread context is made current without a surface (it only shares
// textures). Error codes are EGL's. Every target of the process uses the one
// surfaceless display, which stays initialised for the process's life:
// terminating it would pull the driver from under other targets.
class s_gl_target_egl final : public i_gl_target {
public:
  s_gl_target_egl(int width, int height) : m_width(width), m_height(height) {}
  ~s_gl_target_egl() override { close(); }
  s_gl_target_egl(const s_gl_target_egl&) = delete;
  s_gl_target_egl& operator=(const s_gl_target_egl&) = delete;

  bool open_drawable(uint32_t* error) override;
  bool choose_format(uint32_t* error) override;
  bool set_format(uint32_t* error) override;
  bool create_context(uint32_t* error) override;
  bool create_thread_context(uint32_t* error) override;
  bool make_current(uint32_t* error) override;
  bool describe_format(uint32_t* error) override;
  bool make_thread_context_current() override;
  void release_thread_context() override;
  bool swap_buffers() override;
  void close() override;
  void* get_proc_address(const char* name) override;
  const char* vendor() override;
  const char* version() override;
  const char* extensions() override;
  bool can_present_region() override;
  bool present_region(int x, int y, int width, int height) override;
  const char* renderer() override;

  int width() const { return m_width; }
  int height() const { return m_height; }
  // The back buffer as drawn so far (the current frame, before present).
  s_rgba_image read_frame() { return read_frame(m_width, m_height); }
  // Its top left corner alone, `width` by `height` (within the window).
  s_rgba_image read_frame(int width, int height);

private:
  int m_width;
  int m_height;
  EGLDisplay m_display = EGL_NO_DISPLAY;
  EGLConfig m_config = nullptr;
  EGLSurface m_surface = EGL_NO_SURFACE;
  EGLContext m_context = EGL_NO_CONTEXT;
  EGLContext m_thread_context = EGL_NO_CONTEXT;
};

} // namespace s_core::s_graph
