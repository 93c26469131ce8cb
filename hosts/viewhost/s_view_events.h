#pragma once
#include <wx/window.h>

#include "shared/i_viewshell.h"

namespace s_core::s_viewhost {

// How a host treats a press; the rest of the forwarding is the same for both.
struct s_press_rule {
  // The embedded control gives itself the keyboard focus, forwards the
  // press and then takes the capture; the display program takes the
  // capture first.
  bool focus_then_capture = false;
  // The display program's window never sees a double click: the second
  // press is a press like the first, capture included. The control's
  // window forwards a double click as a press and takes no capture.
  bool double_click_is_press = true;
};

// Forwards the messages of the window the application draws into: size,
// paint and erase, the mouse, and the 5 ms drawing tick with its check for
// a pointer that left the window. Nothing is forwarded while no application
// is set. Lives on the UI thread, no longer than the window.
class s_view_events {
public:
  s_view_events(wxWindow* view, const s_press_rule& rule);
  ~s_view_events();
  s_view_events(const s_view_events&) = delete;
  s_view_events& operator=(const s_view_events&) = delete;

  // Null stops the forwarding (and not the timer).
  void set_app(i_viewshell* app) { m_app = app; }
  i_viewshell* app() const { return m_app; }

  // The drawing tick runs below the toolkit's own layout and redrawing: a
  // frame may take longer than the period, and a tick that is always due
  // would then keep the toolkit from ever laying the window out again (after
  // a resize the view would keep its old size for good).
  void start_timer();
  void stop_timer();
  bool timer_running() const { return m_timer != 0; }
  // One drawing tick: the application draws what is invalidated, then
  // hears of a pointer outside the window. A tick that ran late is not made
  // up for: ticks never pile up.
  void tick();

  static constexpr int tick_ms = 5;

private:
  void on_size(wxSizeEvent& event);
  void on_paint(wxPaintEvent& event);
  void on_erase(wxEraseEvent& event);
  void on_motion(wxMouseEvent& event);
  void on_left_down(wxMouseEvent& event);
  void on_left_dclick(wxMouseEvent& event);
  void on_left_up(wxMouseEvent& event);
  void on_right_down(wxMouseEvent& event);
  void on_right_up(wxMouseEvent& event);
  void on_wheel(wxMouseEvent& event);
  void on_capture_lost(wxMouseCaptureLostEvent& event);

  void press(wxMouseEvent& event, bool capture);
  void capture();
  void release_capture();

  wxWindow* m_view;
  s_press_rule m_rule;
  i_viewshell* m_app = nullptr;
  unsigned long m_realised = 0; // the toolkit's signal handler
  unsigned m_timer = 0;         // the tick's event source, 0 while stopped
};

} // namespace s_core::s_viewhost
