/*
 * Connects the application's host port to the wxWidgets toolkit and the host's view: it creates
 * the main controller, finds a window's GL target, moves focus, shows message boxes and wakes the
 * drawing tick. The constructor routes the controls' redraw requests to the same tick that
 * request_tick wakes. A null window gives no GL target and no focus change. Message boxes convert
 * their owner to a wxWindow.
 */
#include "viewshell/app/wx_host_port.h"

#include <wx/msgdlg.h>
#include <wx/window.h>

#include "hosts/viewhost/s_gl_canvas.h"
#include "hosts/viewhost/s_view_events.h"
#include "main/main.h"
#include "panelset/controls/redraw_waker.h"

namespace s_core::s_app {

s_wx_host_port::s_wx_host_port() {
  s_gui::set_redraw_waker(&s_viewhost::s_view_events::request_tick);
}

i_main* s_wx_host_port::create_main() {
  return create_main_object();
}

s_graph::i_gl_target* s_wx_host_port::gl_target(native_window window) {
  return window ? s_viewhost::gl_target_of(window) : nullptr;
}

void s_wx_host_port::set_focus(native_window window) {
  if (wxWindow* w = to_wx_window(window))
    w->SetFocus();
}

void s_wx_host_port::error_box(native_window owner, const wchar_t* text, const wchar_t* caption) {
  wxMessageBox(wxString(text), wxString(caption), wxOK | wxICON_ERROR, to_wx_window(owner));
}

void s_wx_host_port::warning_box(native_window owner, const wchar_t* text, const wchar_t* caption) {
  wxMessageBox(wxString(text), wxString(caption), wxOK | wxICON_WARNING, to_wx_window(owner));
}

void s_wx_host_port::request_tick() {
  s_viewhost::s_view_events::request_tick();
}

void s_wx_host_port::request_tick_in(std::chrono::milliseconds delay) {
  // The delay's millisecond count is narrowed to int for the view's tick timer.
  s_viewhost::s_view_events::request_tick_in(int(delay.count()));
}

} // namespace s_core::s_app
