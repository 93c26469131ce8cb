#include "hosts/viewhost/s_view_events.h"

#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/utils.h>

#include "hosts/viewhost/mouse_keys.h"

namespace s_core::s_viewhost {
namespace {

enum class e_button { none, left_pressed, left_released, right_pressed, right_released };

// The key flags as they stand after the message: the toolkit may report
// the buttons as they were before it.
unsigned keys_of(const wxMouseEvent& event, e_button button) {
  s_mouse_state state;
  state.left = event.LeftIsDown();
  state.right = event.RightIsDown();
  state.middle = event.MiddleIsDown();
  state.aux1 = event.Aux1IsDown();
  state.aux2 = event.Aux2IsDown();
  state.shift = event.ShiftDown();
  state.control = event.ControlDown();
  switch (button) {
  case e_button::left_pressed: state.left = true; break;
  case e_button::left_released: state.left = false; break;
  case e_button::right_pressed: state.right = true; break;
  case e_button::right_released: state.right = false; break;
  case e_button::none: break;
  }
  return mouse_keys(state);
}

// The window system would otherwise send one motion of a burst and hold
// back the rest until asked, so the application could miss where the
// pointer came to rest; the toolkit still merges motions per frame,
// keeping the latest.
void every_motion(wxWindow* view) {
  if (GdkWindow* window = view->GTKGetDrawingWindow())
    gdk_window_set_events(window,
                          GdkEventMask(gdk_window_get_events(window) & ~GDK_POINTER_MOTION_HINT_MASK));
}

void every_motion_once_realised(GtkWidget*, wxWindow* view) {
  every_motion(view);
}

// The toolkit's capture grabs the pointer with motion hints, under which
// only the first motion after each pointer query comes through: a drag
// would be heard in jumps, and where it came to rest only at the release.
// Grabbing again, without hints, replaces that grab; the toolkit's own
// release still ends it.
void every_motion_while_captured(wxWindow* view) {
  GdkWindow* window = view->GTKGetDrawingWindow();
  if (!window)
    return;
  gdk_seat_grab(gdk_display_get_default_seat(gdk_window_get_display(window)), window,
                GDK_SEAT_CAPABILITY_POINTER, FALSE, nullptr, nullptr, nullptr, nullptr);
}

// Below the toolkit's redrawing, which lays windows out before it paints.
constexpr int tick_priority = GDK_PRIORITY_REDRAW + 1;

} // namespace

s_view_events::s_view_events(wxWindow* view, const s_press_rule& rule) : m_view(view), m_rule(rule) {
  every_motion(m_view);
  m_realised =
      g_signal_connect_after(m_view->GetHandle(), "realize", G_CALLBACK(every_motion_once_realised), m_view);
  m_view->Bind(wxEVT_SIZE, &s_view_events::on_size, this);
  m_view->Bind(wxEVT_PAINT, &s_view_events::on_paint, this);
  m_view->Bind(wxEVT_ERASE_BACKGROUND, &s_view_events::on_erase, this);
  m_view->Bind(wxEVT_MOTION, &s_view_events::on_motion, this);
  m_view->Bind(wxEVT_ENTER_WINDOW, &s_view_events::on_crossing, this);
  m_view->Bind(wxEVT_LEAVE_WINDOW, &s_view_events::on_crossing, this);
  m_view->Bind(wxEVT_LEFT_DOWN, &s_view_events::on_left_down, this);
  m_view->Bind(wxEVT_LEFT_DCLICK, &s_view_events::on_left_dclick, this);
  m_view->Bind(wxEVT_LEFT_UP, &s_view_events::on_left_up, this);
  m_view->Bind(wxEVT_RIGHT_DOWN, &s_view_events::on_right_down, this);
  m_view->Bind(wxEVT_RIGHT_DCLICK, &s_view_events::on_right_down, this);
  m_view->Bind(wxEVT_RIGHT_UP, &s_view_events::on_right_up, this);
  m_view->Bind(wxEVT_MOUSEWHEEL, &s_view_events::on_wheel, this);
  m_view->Bind(wxEVT_MOUSE_CAPTURE_LOST, &s_view_events::on_capture_lost, this);
}

s_view_events::~s_view_events() {
  stop_timer();
  g_signal_handler_disconnect(m_view->GetHandle(), m_realised);
  m_view->Unbind(wxEVT_SIZE, &s_view_events::on_size, this);
  m_view->Unbind(wxEVT_PAINT, &s_view_events::on_paint, this);
  m_view->Unbind(wxEVT_ERASE_BACKGROUND, &s_view_events::on_erase, this);
  m_view->Unbind(wxEVT_MOTION, &s_view_events::on_motion, this);
  m_view->Unbind(wxEVT_ENTER_WINDOW, &s_view_events::on_crossing, this);
  m_view->Unbind(wxEVT_LEAVE_WINDOW, &s_view_events::on_crossing, this);
  m_view->Unbind(wxEVT_LEFT_DOWN, &s_view_events::on_left_down, this);
  m_view->Unbind(wxEVT_LEFT_DCLICK, &s_view_events::on_left_dclick, this);
  m_view->Unbind(wxEVT_LEFT_UP, &s_view_events::on_left_up, this);
  m_view->Unbind(wxEVT_RIGHT_DOWN, &s_view_events::on_right_down, this);
  m_view->Unbind(wxEVT_RIGHT_DCLICK, &s_view_events::on_right_down, this);
  m_view->Unbind(wxEVT_RIGHT_UP, &s_view_events::on_right_up, this);
  m_view->Unbind(wxEVT_MOUSEWHEEL, &s_view_events::on_wheel, this);
  m_view->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &s_view_events::on_capture_lost, this);
}

void s_view_events::start_timer() {
  if (!m_ticks)
    m_ticks = std::make_unique<s_tick_source>(tick_priority, tick_ms, quiet_ms, [this] { tick(); });
}

void s_view_events::stop_timer() {
  m_ticks.reset();
}

void s_view_events::tick() {
  if (!m_app)
    return;
  m_app->on_timer(true);
  // The application may have been taken away while it drew.
  if (!m_app)
    return;
  if (m_pointer == e_pointer::unsure) {
    const wxPoint point = m_view->ScreenToClient(wxGetMousePosition());
    const wxSize size = m_view->GetClientSize();
    if (is_outside_client(point.x, point.y, size.x, size.y))
      m_pointer = e_pointer::outside;
  }
  if (m_pointer == e_pointer::outside)
    m_app->on_mouse_leave();
}

void s_view_events::note_pointer(const wxMouseEvent& event, bool left) {
  const wxSize size = m_view->GetClientSize();
  if (is_outside_client(event.GetX(), event.GetY(), size.x, size.y))
    m_pointer = e_pointer::outside;
  else
    m_pointer = left ? e_pointer::unsure : e_pointer::inside;
}

void s_view_events::on_crossing(wxMouseEvent& event) {
  event.Skip();
  note_pointer(event, event.Leaving());
  ask_tick();
}

void s_view_events::on_size(wxSizeEvent& event) {
  event.Skip();
  ask_tick();
  if (!m_app)
    return;
  const wxSize size = m_view->GetClientSize();
  m_app->on_size(size.x, size.y);
}

void s_view_events::on_paint(wxPaintEvent&) {
  wxPaintDC validated(m_view);
  ask_tick();
  if (m_app)
    m_app->on_paint();
}

void s_view_events::on_erase(wxEraseEvent&) {
  // Handled: the next tick draws the whole window.
  ask_tick();
  if (m_app)
    m_app->on_paint();
}

void s_view_events::on_motion(wxMouseEvent& event) {
  event.Skip();
  note_pointer(event, false);
  ask_tick();
  if (m_app)
    m_app->on_mouse_move(event.GetX(), event.GetY());
}

void s_view_events::press(wxMouseEvent& event, bool take_capture) {
  event.Skip();
  ask_tick();
  if (!m_app)
    return;
  if (m_rule.focus_then_capture) {
    m_view->SetFocus();
    m_app->on_lbutton_down(event.GetX(), event.GetY(), keys_of(event, e_button::left_pressed));
    if (take_capture)
      capture();
  } else {
    if (take_capture)
      capture();
    m_app->on_lbutton_down(event.GetX(), event.GetY(), keys_of(event, e_button::left_pressed));
  }
}

void s_view_events::on_left_down(wxMouseEvent& event) {
  press(event, true);
}

void s_view_events::on_left_dclick(wxMouseEvent& event) {
  if (m_rule.double_click_is_press) {
    press(event, true);
    return;
  }
  event.Skip();
  ask_tick();
  if (m_app)
    m_app->on_lbutton_down(event.GetX(), event.GetY(), keys_of(event, e_button::left_pressed));
}

void s_view_events::on_left_up(wxMouseEvent& event) {
  event.Skip();
  ask_tick();
  if (!m_app)
    return;
  m_app->on_lbutton_up(event.GetX(), event.GetY(), keys_of(event, e_button::left_released));
  release_capture();
}

void s_view_events::on_right_down(wxMouseEvent& event) {
  event.Skip();
  ask_tick();
  if (m_app)
    m_app->on_rbutton_down(event.GetX(), event.GetY(), keys_of(event, e_button::right_pressed));
}

void s_view_events::on_right_up(wxMouseEvent& event) {
  event.Skip();
  ask_tick();
  if (m_app)
    m_app->on_rbutton_up(event.GetX(), event.GetY(), keys_of(event, e_button::right_released));
}

void s_view_events::on_wheel(wxMouseEvent& event) {
  event.Skip();
  ask_tick();
  // A sideways wheel has a message of its own, which the application never took.
  if (!m_app || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
    return;
  m_app->on_mouse_wheel(event.GetX(), event.GetY(), wheel_delta(event.GetWheelRotation()),
                        keys_of(event, e_button::none));
}

void s_view_events::on_capture_lost(wxMouseCaptureLostEvent&) {
  // Nothing to undo: the capture only kept a drag's messages coming here.
}

void s_view_events::capture() {
  if (m_view->HasCapture())
    return;
  m_view->CaptureMouse();
  every_motion_while_captured(m_view);
}

void s_view_events::release_capture() {
  if (m_view->HasCapture())
    m_view->ReleaseMouse();
}

} // namespace s_core::s_viewhost
