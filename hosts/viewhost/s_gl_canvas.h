#pragma once
#include <wx/glcanvas.h>

#include "shared/i_gl_target.h"
#include "shared/native_window.h"

namespace s_core::s_viewhost {

// The on-screen window a drawing surface is bound to: a GL canvas with a
// double-buffered RGBA visual of 8 bits a channel (alpha included) and no
// depth or stencil buffer, and two GL contexts sharing their textures, the
// UI thread's and the picture loader's. The set-up steps follow the
// target's contract; their error codes are the X protocol's (BadWindow,
// BadMatch, BadAlloc).
//
// The surface's set-up may run before the window is shown: the canvas is
// realised (its X window made, and given the canvas's size, which the
// toolkit may apply later) when the drawable is opened: Mesa's software
// driver keeps the size it finds at binding until the first frame is
// swapped, so a window laid out after the binding would lose that frame.
//
// The picture loader makes its context current on the canvas from its own
// thread, which needs a thread-safe Xlib (libX11 1.8 makes itself one; the
// display program also asks for it before the toolkit starts).
class s_gl_canvas final : public wxGLCanvas, public s_graph::i_gl_target {
public:
  s_gl_canvas(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "kvr700_view");
  ~s_gl_canvas() override;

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

  // Child windows (the application's docked panels) are kept above the
  // frames drawn (keep_above_gl); top-level ones (message boxes) are not
  // inside the view anyway.
  void AddChild(wxWindowBase* child) override;

private:
  bool m_format_supported;
  wxGLContext* m_context = nullptr;
  wxGLContext* m_thread_context = nullptr;
  using copy_sub_buffer_fn = void (*)(struct _XDisplay*, unsigned long, int, int, int, int);
  copy_sub_buffer_fn m_copy_sub_buffer = nullptr;
  bool m_copy_sub_buffer_asked = false;
};

// The GL target of a host window that draws with GL (an s_gl_canvas), else
// null: how the application turns the window it is given into the window
// its drawing surface binds to.
inline s_graph::i_gl_target* gl_target_of(native_window window) {
  return dynamic_cast<s_graph::i_gl_target*>(to_wx_window(window));
}

} // namespace s_core::s_viewhost
