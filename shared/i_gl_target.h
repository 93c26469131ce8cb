#pragma once
#include <cstdint>

namespace s_core::s_graph {

// The window a drawing surface is bound to: a double-buffered RGBA drawable of
// 32 colour bits without depth, stencil, accumulation or auxiliary buffers,
// with two GL contexts that share their textures (the UI thread's main one
// and the picture loader thread's). The host implements it on screen with its
// GL canvas and contexts; tests and picture tools use the headless EGL one
// (graphics/headless). The target belongs to its creator and outlives the
// surface's init..done.
//
// The set-up steps run in the order declared, on the UI thread, each once;
// on failure they give the platform's error code for the log.
//
// On screen (the host's part): a wxGLCanvas made with a double-buffered RGBA
// attribute list; the drawable and format steps check that the canvas is
// realised with that visual; the contexts are two wxGLContexts, the second
// made sharing the first; make_thread_context_current sets the second on the
// canvas from the calling thread and release_thread_context unbinds it (the
// window system's make-current with no context); swap_buffers is the canvas's
// SwapBuffers.
class i_gl_target {
public:
  virtual ~i_gl_target() = default;

  virtual bool open_drawable(uint32_t* error) = 0;
  virtual bool choose_format(uint32_t* error) = 0;
  virtual bool set_format(uint32_t* error) = 0;
  virtual bool create_context(uint32_t* error) = 0;
  // The second context, sharing textures with the main one.
  virtual bool create_thread_context(uint32_t* error) = 0;
  // The main context current on the calling thread.
  virtual bool make_current(uint32_t* error) = 0;
  // Confirms the format in use is the one asked for.
  virtual bool describe_format(uint32_t* error) = 0;

  // The second context current on the calling thread (the picture loader).
  virtual bool make_thread_context_current() = 0;
  // No context current on the calling thread any more, before it ends: a
  // context left current on an ended thread can never be deleted.
  virtual void release_thread_context() = 0;
  virtual bool swap_buffers() = 0;
  // No context current on the calling thread; deletes the main and then the
  // thread context and lets the drawable go. Safe after a partial set-up.
  virtual void close() = 0;

  // An entry point of the current context; null when the name is unknown.
  // Whether an extension is there is decided by extensions(), never by this.
  virtual void* get_proc_address(const char* name) = 0;
  // The current context's GL_VENDOR, GL_VERSION and GL_EXTENSIONS texts.
  virtual const char* vendor() = 0;
  virtual const char* version() = 0;
  virtual const char* extensions() = 0;

  // Whether present_region works: a rectangle of the back buffer is shown
  // without swapping, so the back buffer keeps the frame drawn and the next
  // frame needs to repaint only what changed.
  virtual bool can_present_region() = 0;
  // Shows one rectangle of the back buffer (GL window coordinates, origin
  // at the bottom-left); false when it cannot.
  virtual bool present_region(int x, int y, int width, int height) = 0;
  // The current context's GL_RENDERER text.
  virtual const char* renderer() = 0;
};

} // namespace s_core::s_graph
