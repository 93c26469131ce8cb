/*
 * A push button drawn by hand. Each paint either lays the skin's pieces out of its converted
 * picture or, with no skin, asks the toolkit's renderer for a native push button in the current
 * pressed, disabled and focused state. Mouse, key and focus events update m_pressed and repaint,
 * and a completed press or key ends in click(). Each button registers with the look when built and
 * leaves it when destroyed; the look hands it a skin through set_skin and calls skin_reloaded when
 * the skin's picture changes.
 */
#include "dlgpack/ui/system_button.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "dlgpack/ui/system_look.h"
#include "platform/gdi_bitmap.h"
#include "platform/wxdialogs/dib_image.h"
#include "themes/buttons/s_windows_btn.h"

namespace s_core::s_dlgpack {
namespace {

// Room around the label of the toolkit's own button.
constexpr int label_margin_x = 12;
constexpr int label_margin_y = 6;

} // namespace

s_system_button::s_system_button(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                 const wxSize& size, const wxString& name)
    : wxControl(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, name) {
  // The paint handler clears and draws the whole client area itself through a buffered DC, so no
  // separate erase is wanted.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxControl::SetLabel(label);
  SetInitialSize(size);
  Bind(wxEVT_PAINT, &s_system_button::on_paint, this);
  Bind(wxEVT_LEFT_DOWN, &s_system_button::on_left_down, this);
  // A double click is taken as a press too, so the second click of a quick pair is not lost.
  Bind(wxEVT_LEFT_DCLICK, &s_system_button::on_left_down, this);
  Bind(wxEVT_LEFT_UP, &s_system_button::on_left_up, this);
  // When another window takes the mouse, the pressed look is dropped, so no click follows the
  // later release.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    m_pressed = false;
    Refresh();
  });
  Bind(wxEVT_KEY_DOWN, &s_system_button::on_key, this);
  Bind(wxEVT_SET_FOCUS, &s_system_button::on_focus, this);
  Bind(wxEVT_KILL_FOCUS, &s_system_button::on_focus, this);
  // The look may give the button a skin right away, when the palette already has colours.
  system_look().add_button(this);
}

s_system_button::~s_system_button() {
  // Capture is released here so that no capture outlives the window.
  if (HasCapture())
    ReleaseMouse();
  system_look().remove_button(this);
}

void s_system_button::set_skin(s_resources::s_windows_btn* skin) {
  m_skin = skin;
  skin_reloaded();
}

void s_system_button::skin_reloaded() {
  // The skin's image is converted once here, not at each paint; with no skin or no image the
  // bitmap stays empty and painting falls back to the native button.
  m_picture = m_skin && m_skin->skin() ? wxBitmap(s_dialogs::image_of(*m_skin->skin())) : wxBitmap();
  Refresh();
}

bool s_system_button::Enable(bool enable) {
  const bool changed = wxControl::Enable(enable);
  Refresh();
  // The result is the base's: whether the enabled state changed.
  return changed;
}

void s_system_button::SetLabel(const wxString& label) {
  wxControl::SetLabel(label);
  // The best size depends on the label's width, so the cached one is dropped.
  InvalidateBestSize();
  Refresh();
}

wxSize s_system_button::DoGetBestClientSize() const {
  const wxSize text = GetTextExtent(GetLabelText());
  // A label 50 pixels wide gives 74, which is raised to the 75-pixel minimum width.
  return wxSize(std::max(text.x + 2 * label_margin_x, 75), text.y + 2 * label_margin_y);
}

void s_system_button::on_paint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // The parent's colour fills the area so that whatever the skin or native button leaves undrawn
  // matches the parent.
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  dc.SetFont(GetFont());
  // A skin is drawn only with both the skin and a valid picture; either missing means the native
  // button.
  if (m_skin && m_picture.IsOk()) {
    paint_skin(dc);
    return;
  }
  const wxRect client = GetClientRect();
  int flags = m_pressed ? int(wxCONTROL_PRESSED) : 0;
  if (!IsEnabled())
    flags |= wxCONTROL_DISABLED;
  if (HasFocus())
    flags |= wxCONTROL_FOCUSED;
  wxRendererNative::Get().DrawPushButton(this, dc, client, flags);
  dc.SetTextForeground(IsEnabled() ? GetForegroundColour()
                                   : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  dc.DrawLabel(GetLabelText(), client, wxALIGN_CENTER);
}

// The state the skin's logic chooses, its nine pieces and its text colour.
void s_system_button::paint_skin(wxDC& dc) {
  m_skin->set_pressed(m_pressed);
  m_skin->set_enabled(IsEnabled());
  m_skin->set_focused(HasFocus());
  const wxSize size = GetClientSize();
  s_resources::s_windows_btn::s_paint paint;
  // When the skin reports nothing to paint, the button stays blank, without a label.
  if (!m_skin->paint({0, 0, size.x, size.y}, paint))
    return;
  wxMemoryDC source(m_picture);
  for (const auto& blit : paint.blits) {
    // Pieces with an empty destination, such as a zero-width edge on a very narrow button, are
    // skipped.
    if (blit.dest.width <= 0 || blit.dest.height <= 0)
      continue;
    // Stretched pieces scale their source rectangle to the destination; the others copy texels one
    // to one from the source corner.
    if (blit.stretch)
      dc.StretchBlit(blit.dest.x, blit.dest.y, blit.dest.width, blit.dest.height, &source, blit.source.x,
                     blit.source.y, blit.source.width, blit.source.height);
    else
      dc.Blit(blit.dest.x, blit.dest.y, blit.dest.width, blit.dest.height, &source, blit.source.x,
              blit.source.y);
  }
  dc.SetTextForeground(s_dialogs::colour_of(paint.text_color));
  dc.DrawLabel(GetLabelText(), wxRect(paint.text.x, paint.text.y, paint.text.width, paint.text.height),
               wxALIGN_CENTER);
}

void s_system_button::on_left_down(wxMouseEvent&) {
  if (!IsEnabled())
    return;
  // The mouse is captured so the release is seen even outside the button.
  SetFocus();
  m_pressed = true;
  if (!HasCapture())
    CaptureMouse();
  Refresh();
}

void s_system_button::on_left_up(wxMouseEvent& event) {
  if (HasCapture())
    ReleaseMouse();
  // A release without a press here, such as one that began elsewhere or on a disabled button, does
  // nothing.
  if (!m_pressed)
    return;
  m_pressed = false;
  Refresh();
  // The position is in client coordinates; a release outside the button cancels the click.
  if (GetClientRect().Contains(event.GetPosition()))
    click();
}

void s_system_button::on_key(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // Other keys, and every key while disabled, go on to the toolkit, so Tab navigation still works.
  if (IsEnabled() && (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER))
    click();
  else
    event.Skip();
}

void s_system_button::on_focus(wxFocusEvent& event) {
  Refresh();
  // Skipped so the toolkit's own focus handling still runs.
  event.Skip();
}

void s_system_button::click() {
  wxCommandEvent clicked(wxEVT_BUTTON, GetId());
  clicked.SetEventObject(this);
  // The event goes through this window's handlers first and then up to its parents, as a command
  // event.
  ProcessWindowEvent(clicked);
}

wxObject* s_system_button_xrc_handler::DoCreateResource() {
  auto* button =
      new s_system_button(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetName());
  SetupWindow(button);
  return button;
}

bool s_system_button_xrc_handler::CanHandle(wxXmlNode* node) {
  return IsOfClass(node, "wxButton");
}

} // namespace s_core::s_dlgpack
