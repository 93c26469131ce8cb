#include "hosts/kvr-700/s_display_frame.h"

#include <gtk/gtk.h>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/utils.h>

#include <algorithm>

#include "hosts/kvr-700/program_icon.h"

namespace s_core::s_kvr700 {
namespace {

// The window never sees a double click: a second press is a press.
constexpr s_viewhost::s_press_rule display_press_rule{.focus_then_capture = false,
                                                      .double_click_is_press = true};

} // namespace

s_display_frame::s_display_frame()
    : wxFrame(nullptr, wxID_ANY, "kvr-700", wxDefaultPosition, wxDefaultSize,
              wxBORDER_NONE | wxCLIP_CHILDREN) {
  // The window class "KVR700" for the window system, set before the window
  // is made (the toolkit would give it the program's name).
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_window_set_wmclass(GTK_WINDOW(GetHandle()), "kvr-700", "KVR700");
  G_GNUC_END_IGNORE_DEPRECATIONS
  SetIcons(program_icons());
  // A thin border is drawn in this colour around the view.
  SetBackgroundColour(*wxBLACK);
  m_view = new s_viewhost::s_gl_canvas(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_view_item = sizer->Add(m_view, 1, wxEXPAND | wxALL, 0);
  SetSizer(sizer);
  m_events = std::make_unique<s_viewhost::s_view_events>(m_view, display_press_rule);

  wxAcceleratorEntry exit_key(wxACCEL_ALT, 'X', exit_command);
  SetAcceleratorTable(wxAcceleratorTable(1, &exit_key));
  Bind(wxEVT_CLOSE_WINDOW, &s_display_frame::on_close_request, this);
  Bind(wxEVT_MENU, &s_display_frame::on_exit_command, this, exit_command);
  Bind(wxEVT_MOVE, &s_display_frame::on_move, this);
  Bind(wxEVT_SYS_COLOUR_CHANGED, &s_display_frame::on_system_colours, this);
}

s_display_frame::~s_display_frame() {
  // Before the view goes with the window's children.
  m_events.reset();
}

void s_display_frame::set_app(i_viewshell* app) {
  m_app = app;
  m_events->set_app(app);
}

s_window_rect s_display_frame::screen() {
  const wxSize size = wxGetDisplaySize();
  return {0, 0, size.x, size.y};
}

s_window_rect s_display_frame::work_area() {
  const int shown_on = wxDisplay::GetFromWindow(this);
  const wxRect area = wxDisplay(shown_on == wxNOT_FOUND ? 0u : unsigned(shown_on)).GetClientArea();
  if (area.IsEmpty())
    return screen();
  return {area.x, area.y, area.width, area.height};
}

s_window_rect s_display_frame::window_rect() {
  const wxRect rect = GetRect();
  return {rect.x, rect.y, rect.width, rect.height};
}

void s_display_frame::add_style(e_frame_style style) {
  if (style == e_frame_style::thin_border) {
    m_view_item->SetBorder(1);
    Layout();
  } else if (!HasFlag(wxRESIZE_BORDER)) {
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
  }
}

void s_display_frame::place(const s_window_rect& rect) {
  // The toolkit reads -1 as "keep the current size"; a window is at least
  // one pixel.
  SetSize(rect.x, rect.y, std::max(rect.width, 1), std::max(rect.height, 1), wxSIZE_ALLOW_MINUS_ONE);
  // The view gets its size now, not when the window system answers.
  Layout();
}

s_window_rect s_display_frame::desktop() {
  wxRect all;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
    all.Union(wxDisplay(i).GetGeometry());
  if (all.IsEmpty())
    return screen();
  return {all.x, all.y, all.width, all.height};
}

void s_display_frame::begin_move() {
  // The press that asked for the move: its time and place, so that the move
  // is the one of that press. Anything else (no event, another button) asks
  // for no move.
  GdkEvent* event = gtk_get_current_event();
  guint button = 0;
  gdouble x = 0, y = 0;
  const bool pressed = event && gdk_event_get_event_type(event) == GDK_BUTTON_PRESS &&
                       gdk_event_get_button(event, &button) && button == 1 &&
                       gdk_event_get_root_coords(event, &x, &y);
  const guint32 time = event ? gdk_event_get_time(event) : GDK_CURRENT_TIME;
  if (event)
    gdk_event_free(event);
  if (m_view->HasCapture())
    m_view->ReleaseMouse();
  if (!pressed)
    return;
  CallAfter([this, x, y, time] {
    // A click is over by now: its release came before this ran. A move
    // begun without the button down would follow the pointer until some
    // later release (for ever, where the toolkit itself moves the window
    // for want of a window manager).
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(GetHandle()));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkModifierType state{};
    gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr, &state);
    if (!(state & GDK_BUTTON1_MASK))
      return;
    gtk_window_begin_move_drag(GTK_WINDOW(GetHandle()), 1, int(x), int(y), time);
  });
}

void s_display_frame::post_close() {
  CallAfter([] { wxTheApp->ExitMainLoop(); });
}

void s_display_frame::on_close_request(wxCloseEvent& event) {
  // The window is not destroyed here: the application asks to close it
  // once the operator confirmed the exit.
  if (m_app)
    m_app->on_close();
  if (event.CanVeto())
    event.Veto();
  else
    post_close();
}

void s_display_frame::on_exit_command(wxCommandEvent&) {
  if (m_app)
    m_app->on_close();
}

void s_display_frame::on_move(wxMoveEvent& event) {
  event.Skip();
  // Wherever a move would take it (a drag, a profile's rectangle), the
  // window stays on the screen, where the operator can reach it again.
  const s_window_rect now = window_rect();
  const s_window_rect kept = kept_on(now, desktop());
  const bool resized = kept.width != now.width || kept.height != now.height;
  if (IsShown() && !IsFullScreen() && (kept.x != now.x || kept.y != now.y || resized)) {
    if (resized)
      place(kept);
    else
      Move(kept.x, kept.y);
    return;
  }
  if (m_app) {
    // The view's place on the screen, also while the window is hidden.
    const wxPoint client = GetPosition() + m_view->GetPosition();
    m_app->on_move(client.x, client.y);
  }
}

void s_display_frame::on_system_colours(wxSysColourChangedEvent& event) {
  event.Skip();
  m_view->SetFocus();
}

} // namespace s_core::s_kvr700
