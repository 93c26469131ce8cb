#pragma once
#include <wx/window.h>

#include <memory>

#include "hosts/viewhost/s_tick_source.h"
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
// paint and erase, the mouse, and the drawing tick with its check for a
// pointer that left the window. Nothing is forwarded while no application
// is set. Lives on the UI thread, no longer than the window.
//
// The tick costs nothing while nothing is to be drawn: it runs within 5 ms
// of a message forwarded or of a tick asked for (request_tick: a control
// invalidated, the application's work handed to the UI thread, a redraw it
// was asked for, its one-second tick), and otherwise only every quiet_ms, a
// safety net for a change that asked for nothing. Where the pointer is
// comes from the window's own crossing and motion events; the window system
// is asked only after the pointer left the window for one of its child
// windows or its right or bottom edge (both count as inside), until it is
// seen again.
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
  bool timer_running() const { return m_ticks != nullptr; }
  // Any thread: a tick soon, in every view of the process.
  static void request_tick() { s_tick_source::ask_all(); }
  // Any thread: a tick `delay_ms` from now, in every view of the process.
  static void request_tick_in(int delay_ms) { s_tick_source::ask_in(delay_ms); }
  // One drawing tick: the application draws what is invalidated, then
  // hears of a pointer outside the window (at every tick while it stays
  // out). A tick that ran late is not made up for: ticks never pile up.
  void tick();
  // Whether the pointer was last seen outside the client area (its right
  // and bottom edges count as inside).
  bool pointer_outside() const { return m_pointer == e_pointer::outside; }

  static constexpr int tick_ms = 5;
  static constexpr int quiet_ms = 1000;

private:
  void on_size(wxSizeEvent& event);
  void on_paint(wxPaintEvent& event);
  void on_erase(wxEraseEvent& event);
  void on_motion(wxMouseEvent& event);
  void on_crossing(wxMouseEvent& event);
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
  void note_pointer(const wxMouseEvent& event, bool left);
  // A message was forwarded: the application may have something to draw.
  void ask_tick() {
    if (m_ticks)
      m_ticks->ask();
  }

  wxWindow* m_view;
  s_press_rule m_rule;
  i_viewshell* m_app = nullptr;
  unsigned long m_realised = 0;           // the toolkit's signal handler
  std::unique_ptr<s_tick_source> m_ticks; // null while stopped
  // Where the pointer is; unsure after it left the window for a place the
  // client area counts as inside, from where it may leave unseen.
  enum class e_pointer { inside, outside, unsure } m_pointer = e_pointer::inside;
};

} // namespace s_core::s_viewhost
