#pragma once
#include <wx/frame.h>
#include <wx/sizer.h>

#include <memory>

#include "hosts/kvr-700/s_proxy_helper.h"
#include "hosts/viewhost/s_gl_canvas.h"
#include "hosts/viewhost/s_view_events.h"

namespace s_core::s_kvr700 {

// The exit command of the program's accelerator (Alt+x).
constexpr int exit_command = 32771;

// The display program's one window: borderless, titled "kvr-700", its
// client area the GL view the application draws into. It forwards its own
// messages (close request, exit command, move, system colours) and those of
// the view to the application once one is set, and is what the window
// object acts on.
class s_display_frame final : public wxFrame, public i_frame_port {
public:
  s_display_frame();
  ~s_display_frame() override;

  // The window handed to the application (its native window).
  s_viewhost::s_gl_canvas* view() const { return m_view; }
  s_viewhost::s_view_events& events() { return *m_events; }
  // Null stops all forwarding.
  void set_app(i_viewshell* app);

  s_window_rect screen() override;
  s_window_rect work_area() override;
  s_window_rect window_rect() override;
  void add_style(e_frame_style style) override;
  void place(const s_window_rect& rect) override;
  void begin_move() override;
  void post_close() override;

private:
  // Every display's area together.
  s_window_rect desktop();
  void on_close_request(wxCloseEvent& event);
  void on_exit_command(wxCommandEvent& event);
  void on_move(wxMoveEvent& event);
  void on_system_colours(wxSysColourChangedEvent& event);

  s_viewhost::s_gl_canvas* m_view;
  wxSizerItem* m_view_item = nullptr;
  std::unique_ptr<s_viewhost::s_view_events> m_events;
  i_viewshell* m_app = nullptr;
};

} // namespace s_core::s_kvr700
