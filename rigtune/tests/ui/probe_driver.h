#pragma once
// The driver in the operator's place of rigtune_probe: steps that run once
// their window allows them, the hand that acts on controls by id, and the
// hand whose pointer and keys go through the X server (XTEST).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/propdlg.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/utf16.h"
#include "rigtune/ui/wx_sheet.h"

namespace rigtune_probe {

using namespace s_core::s_rigtune;

// How many message boxes were answered (the probe's boxes count them).
extern int g_boxes;

// The shown top-level window of this name, or null.
inline wxWindow* window_named(const wxString& name) {
  for (wxWindow* window : wxTopLevelWindows)
    if (window->IsShown() && window->GetName() == name)
      return window;
  return nullptr;
}

// Acts on the controls of a window as the operator would: the control
// changes, then sends the command it sends on a click.
class s_hand {
public:
  explicit s_hand(wxWindow* window) : m_window(window) {}

  void type(int id, const wxString& text) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(m_window->FindWindow(id)))
      edit->SetValue(text); // sends its text event
  }
  void click(int id) { send(wxEVT_BUTTON, id); }
  void tick(int id, bool on) {
    wxWindow* control = m_window->FindWindow(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
      box->SetValue(on);
      send(wxEVT_CHECKBOX, id);
    } else if (auto* button = dynamic_cast<wxToggleButton*>(control)) {
      button->SetValue(on);
      send(wxEVT_TOGGLEBUTTON, id);
    }
  }
  // Chooses an entry by its text, or the last one when `text` is empty.
  void choose(int id, const wxString& text) {
    auto* list = dynamic_cast<wxChoice*>(m_window->FindWindow(id));
    if (!list || list->IsEmpty())
      return;
    const int index = text.empty() ? int(list->GetCount()) - 1 : list->FindString(text, true);
    list->SetSelection(index);
    send(wxEVT_CHOICE, id);
  }
  // Selects the report row whose first column reads `text`.
  void select_row(int id, const wxString& text) {
    auto* report = dynamic_cast<wxListCtrl*>(m_window->FindWindow(id));
    for (long row = 0; report && row < report->GetItemCount(); ++row)
      if (report->GetItemText(row) == text)
        report->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
  // Selects the tree item of this text below the item `parent` (empty: the
  // top level).
  void select_item(int id, const wxString& text, const wxString& parent = {}) {
    auto* tree = dynamic_cast<wxTreeCtrl*>(m_window->FindWindow(id));
    if (!tree)
      return;
    wxTreeItemId under = tree->GetRootItem();
    if (!parent.empty())
      under = find(tree, under, parent);
    if (under.IsOk())
      if (const wxTreeItemId item = find(tree, under, text); item.IsOk())
        tree->SelectItem(item);
  }

private:
  static wxTreeItemId find(wxTreeCtrl* tree, wxTreeItemId parent, const wxString& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie))
      if (tree->GetItemText(child) == text)
        return child;
    return {};
  }
  void send(wxEventType type, int id) {
    wxWindow* control = m_window->FindWindow(id);
    if (!control)
      return;
    wxCommandEvent event(type, id);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
  }

  wxWindow* m_window;
};

// The operator's pointer and keys through the X server: what GTK makes of
// them is what the program does.
class s_x_hand {
public:
  s_x_hand() : m_display(gdk_x11_display_get_xdisplay(gdk_display_get_default())) {}

  // Button 1 in the middle of the control.
  void click(wxWindow* control) const {
    if (!control)
      return;
    const wxRect r = control->GetScreenRect();
    XTestFakeMotionEvent(m_display, -1, r.x + r.width / 2, r.y + r.height / 2, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
  }
  // Letters, digits and dots, each pressed and let go.
  void type(const std::string& text) const {
    for (char c : text)
      key(c == '.' ? XK_period : XStringToKeysym(std::string(1, c).c_str()));
  }
  void key(KeySym symbol, KeySym modifier = 0) const {
    const KeyCode code = XKeysymToKeycode(m_display, symbol);
    const KeyCode held = modifier ? XKeysymToKeycode(m_display, modifier) : 0;
    if (held)
      XTestFakeKeyEvent(m_display, held, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (held)
      XTestFakeKeyEvent(m_display, held, False, CurrentTime);
    XFlush(m_display);
  }
  // Whatever the field held gives way to `text`.
  void replace(wxWindow* field, const std::string& text) const {
    click(field);
    key(XK_a, XK_Control_L);
    key(XK_BackSpace);
    type(text);
  }
  // Button 1 in the middle of a rectangle of the screen.
  void click_at(const wxRect& r) const {
    XTestFakeMotionEvent(m_display, -1, r.x + r.width / 2, r.y + r.height / 2, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
  }
  // A row of a report list, an item of a tree.
  void click_row(wxListCtrl* list, long row) const {
    wxRect r;
    if (list && list->GetItemRect(row, r))
      click_at(wxRect(list->ClientToScreen(r.GetPosition()), r.GetSize()));
  }
  void click_item(wxTreeCtrl* tree, const wxTreeItemId& item) const {
    wxRect r;
    if (tree && item.IsOk() && tree->GetBoundingRect(item, r, true))
      click_at(wxRect(tree->ClientToScreen(r.GetPosition()), r.GetSize()));
  }
  // A drop-down list's entry: its list opened with a click (popup_shown),
  // then the keys walk from the chosen entry to this one and take it.
  void walk_to(wxChoice* list, int index) const {
    if (!list)
      return;
    const int from = list->GetSelection();
    for (int i = from; i < index; ++i)
      key(XK_Down);
    for (int i = from; i > index; --i)
      key(XK_Up);
    key(XK_Return);
  }

private:
  Display* m_display;
};

// Whether a drop-down list shows its entries.
inline bool popup_shown(wxWindow* list) {
  gboolean shown = FALSE;
  if (list && GTK_IS_COMBO_BOX(list->GetHandle()))
    g_object_get(list->GetHandle(), "popup-shown", &shown, nullptr);
  return shown;
}

// The edit fields of an IP address control, first octet first.
inline std::vector<wxWindow*> address_fields(wxWindow* window, int id) {
  std::vector<wxWindow*> fields;
  if (wxWindow* control = window->FindWindow(id))
    for (wxWindow* child : control->GetChildren())
      if (dynamic_cast<wxTextCtrl*>(child))
        fields.push_back(child);
  return fields;
}

inline void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// A file of the program folder.
inline std::filesystem::path program_file(const char* name) {
  return std::filesystem::path(s_core::s_platform::to_utf8(s_core::s_platform::program_folder())) / name;
}

// Draws a window as it shows now into a PNG file.
inline bool draw_picture(wxWindow* window, const std::string& file) {
  GtkWidget* widget = window->GetHandle();
  const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  if (width <= 0 || height <= 0)
    return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cairo = cairo_create(surface);
  gtk_widget_draw(widget, cairo);
  cairo_destroy(cairo);
  const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (written) {
    std::printf("picture: %s\n", file.c_str());
    std::fflush(stdout);
  }
  return written;
}

// Draws a part of the screen as it shows now (every window over it, a popup
// note too) into a PNG file.
inline bool draw_screen(const wxRect& area, const std::string& file) {
  GdkPixbuf* shot =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width, area.height);
  if (!shot)
    return false;
  const bool written = gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  if (written) {
    std::printf("picture: %s\n", file.c_str());
    std::fflush(stdout);
  }
  return written;
}

// One thing the operator does once the windows allow it.
struct s_step {
  const char* what;
  std::function<wxWindow*()> ready; // the window to act on, or null while it is not there
  std::function<void(wxWindow*)> act;
};

// Runs the steps from a timer. A step's action runs after the timer's call
// (a timer does not fire again while its call runs), and may open a modal
// dialog, inside whose loop the next steps then run. Every step waits a few
// ticks first, so windows have their sizes.
class s_driver final : public wxTimer {
public:
  static constexpr int tick_ms = 20;
  static constexpr int settle_ticks = 3;
  static constexpr int patience_ms = 20000;

  explicit s_driver(std::vector<s_step> steps) : m_steps(std::move(steps)) {}

  void Notify() override {
    if (m_next >= m_steps.size())
      return;
    s_step& step = m_steps[m_next];
    wxWindow* window = step.ready();
    if (!window || ++m_settled < settle_ticks) {
      if (!window)
        m_settled = 0;
      if ((m_waited += tick_ms) > patience_ms) {
        std::printf("stuck: %s\n", step.what);
        std::fflush(stdout);
        ::_exit(3);
      }
      return;
    }
    ++m_next;
    m_settled = 0;
    m_waited = 0;
    wxTheApp->CallAfter([act = step.act, window] { act(window); });
  }

private:
  std::vector<s_step> m_steps;
  size_t m_next = 0;
  int m_settled = 0;
  int m_waited = 0;
};

inline s_step on(const char* what, const wxString& window, std::function<void(wxWindow*)> act) {
  return {what, [window] { return window_named(window); }, std::move(act)};
}

// On the sheet, once its page `page` is the one shown.
inline s_step on_page(const char* what, size_t page, std::function<void(wxWindow*)> act) {
  return {what,
          [page]() -> wxWindow* {
            auto* sheet = dynamic_cast<wxPropertySheetDialog*>(window_named(s_wx_sheet::name));
            return sheet && sheet->GetBookCtrl()->GetSelection() == int(page) ? sheet : nullptr;
          },
          std::move(act)};
}

// On the shown window of this name once `boxes` message boxes were answered:
// what a click through the X server brought about has happened.
inline s_step after_boxes(const char* what, int boxes, const wxString& window,
                          std::function<void(wxWindow*)> act) {
  return {what, [boxes, window] { return g_boxes >= boxes ? window_named(window) : nullptr; },
          std::move(act)};
}

inline void show_page(wxWindow* sheet, size_t page) {
  dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl()->SetSelection(page);
}

inline s_step password_steps() {
  return on("password", "129", [](wxWindow* w) {
    s_hand(w).type(1001, "quorle");
    s_hand(w).click(1);
  });
}

// The scenarios of the installer's day (installer_steps.cpp).
std::vector<s_step> installer_steps();
std::vector<s_step> service_steps();
std::vector<s_step> move_steps();
std::vector<s_step> addresses_steps(const std::string& pictures);
std::vector<s_step> cancel_steps();
std::vector<s_step> one_port_steps();
std::vector<s_step> save_steps();
std::vector<s_step> refused_save_steps();
std::vector<s_step> address_steps(const std::string& pictures);
std::vector<s_step> typing_steps(const std::string& scenario);
std::vector<s_step> click_typing_steps();
std::vector<s_step> escape_steps();
std::vector<s_step> tree_escape_steps();
std::vector<s_step> unattached_port_steps(const std::string& end);
std::vector<s_step> erase_after_refusal_steps();

} // namespace rigtune_probe
