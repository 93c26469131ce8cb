#pragma once
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/xrc/xmlres.h>

namespace s_core::s_resources {
class s_windows_btn;
}

namespace s_core::s_dlgpack {

// Every push button of the library's windows (the dialog resources'
// "wxButton" objects are made as this): drawn with the theme's button skin
// while the look gives it one (s_windows_btn), with the toolkit's own push
// button otherwise. A click released inside it, Space or Return on it send
// wxEVT_BUTTON of its id, as a push button does.
class s_system_button final : public wxControl {
public:
  s_system_button(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                  const wxSize& size, const wxString& name);
  ~s_system_button() override;

  // The skin's logic, owned by the look; null for the toolkit's look.
  void set_skin(s_resources::s_windows_btn* skin);
  // The skin's picture has changed.
  void skin_reloaded();

  bool Enable(bool enable = true) override;
  void SetLabel(const wxString& label) override;
  bool AcceptsFocus() const override { return true; }

private:
  void on_paint(wxPaintEvent& event);
  void on_left_down(wxMouseEvent& event);
  void on_left_up(wxMouseEvent& event);
  void on_key(wxKeyEvent& event);
  void on_focus(wxFocusEvent& event);
  void click();
  void paint_skin(wxDC& dc);
  wxSize DoGetBestClientSize() const override;

  s_resources::s_windows_btn* m_skin = nullptr;
  wxBitmap m_picture; // the skin as the toolkit draws it
  bool m_pressed = false;
};

// Makes s_system_button from every "wxButton" object of a resource; a
// handler asked before the standard ones.
class s_system_button_xrc_handler final : public wxXmlResourceHandler {
public:
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;
};

} // namespace s_core::s_dlgpack
