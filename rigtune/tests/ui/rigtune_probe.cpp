// The configuration utility with a driver in the operator's place, for the
// GUI test and the pictures of docs/. It is the utility's own application;
// the driver answers the message boxes (and prints them), finds the dialogs
// by their resource names, types into and clicks their controls by id, and
// draws the sheet into PNG files. Where the widget's own handling matters
// (the address fields, the sheet's buttons), the pointer and the keys go
// through the X server (XTEST), as an operator's do.
//   rigtune_probe refuse|cancel|edit|address|failed-save|unsaved-password|signal
//                 [<picture folder>]
// It prints "box: <caption>: <text>" for every message box, "picture: <file>"
// for every picture, what a scenario checks ("apply: on|off", "sheet: open",
// "dialog: open") and "stuck: <step>" when a step never became possible;
// the exit code is the utility's (3 when stuck).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/utf16.h"
#include "platform/wxdialogs/modal_boxes.h"
#include "rigtune/ui/rigtune_app.h"
#include "rigtune/ui/wx_sheet.h"

using namespace s_core::s_rigtune;

namespace {

// How many message boxes were answered.
int g_boxes = 0;

// Message boxes answered at once: OK, or Yes to a question.
class s_answering_boxes final : public i_modal_boxes {
public:
  int message(const wxString& text, const wxString& caption, long style, wxWindow*) override {
    wxString shown = text;
    shown.Replace("\n", "\\n");
    std::printf("box: %s: %s\n", caption.utf8_str().data(), shown.utf8_str().data());
    std::fflush(stdout);
    ++g_boxes;
    return (style & wxYES_NO) ? wxYES : wxOK;
  }
  wxString browse_folder(const wxString&, const wxString&) override { return {}; }
};

// The shown top-level window of this name, or null.
wxWindow* window_named(const wxString& name) {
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
  // Letters and digits, each pressed and let go.
  void type(const std::string& text) const {
    for (char c : text)
      key(XStringToKeysym(std::string(1, c).c_str()));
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

private:
  Display* m_display;
};

// The edit fields of an IP address control, first octet first.
std::vector<wxWindow*> address_fields(wxWindow* window, int id) {
  std::vector<wxWindow*> fields;
  if (wxWindow* control = window->FindWindow(id))
    for (wxWindow* child : control->GetChildren())
      if (dynamic_cast<wxTextCtrl*>(child))
        fields.push_back(child);
  return fields;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// A file of the program folder.
std::filesystem::path program_file(const char* name) {
  return std::filesystem::path(s_core::s_platform::to_utf8(s_core::s_platform::program_folder())) / name;
}

// Draws a window as it shows now into a PNG file.
bool draw_picture(wxWindow* window, const std::string& file) {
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

s_step on(const char* what, const wxString& window, std::function<void(wxWindow*)> act) {
  return {what, [window] { return window_named(window); }, std::move(act)};
}

// On the sheet, once its page `page` is the one shown.
s_step on_page(const char* what, size_t page, std::function<void(wxWindow*)> act) {
  return {what,
          [page]() -> wxWindow* {
            auto* sheet = dynamic_cast<wxPropertySheetDialog*>(window_named(s_wx_sheet::name));
            return sheet && sheet->GetBookCtrl()->GetSelection() == int(page) ? sheet : nullptr;
          },
          std::move(act)};
}

// On the shown window of this name once `boxes` message boxes were answered:
// what a click through the X server brought about has happened.
s_step after_boxes(const char* what, int boxes, const wxString& window, std::function<void(wxWindow*)> act) {
  return {what, [boxes, window] { return g_boxes >= boxes ? window_named(window) : nullptr; },
          std::move(act)};
}

void show_page(wxWindow* sheet, size_t page) {
  dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl()->SetSelection(page);
}

std::vector<s_step> edit_steps(const std::string& pictures) {
  const auto picture = [pictures](const std::string& name) {
    return [pictures, name](wxWindow* window) {
      if (!pictures.empty())
        draw_picture(window, pictures + "/rigtune-" + name + ".png");
    };
  };
  const char* const page_names[] = {"basic", "ports", "transceivers", "sensors", "network", "merovax"};
  std::vector<s_step> steps;
  steps.push_back(on("wrong password", "129", [](wxWindow* w) {
    s_hand(w).type(1001, "Quorle");
    s_hand(w).click(1);
  }));
  steps.push_back(on("password", "129", [](wxWindow* w) {
    s_hand(w).type(1001, "quorle");
    s_hand(w).click(1);
  }));
  // Every page, as it opens.
  for (size_t page = 0; page < 6; ++page) {
    steps.push_back(on("show page", s_wx_sheet::name, [page](wxWindow* w) { show_page(w, page); }));
    if (page == 2)
      steps.push_back(
          on_page("select a transceiver", 2, [](wxWindow* w) { s_hand(w).select_row(1030, "DEV1"); }));
    steps.push_back(on_page("picture of the page", page, picture(page_names[page])));
  }
  // A serial port on COM100 at 9600 bit/s.
  steps.push_back(on("Ports page", s_wx_sheet::name, [](wxWindow* w) { show_page(w, 1); }));
  steps.push_back(on_page("add a port", 1, [](wxWindow* w) { s_hand(w).click(1020); }));
  steps.push_back(on("serial kind", "144", [](wxWindow* w) {
    s_hand(w).choose(1150, "COM");
    s_hand(w).click(1);
  }));
  steps.push_back(on("picture of the serial port", "145", picture("serial-port")));
  steps.push_back(on("serial settings", "145", [](wxWindow* w) {
    s_hand(w).choose(1144, "9600");
    s_hand(w).click(1);
  }));
  // The NMEA device takes it, and reads time and sends the sounder depth.
  steps.push_back(on("Sensors page", s_wx_sheet::name, [](wxWindow* w) { show_page(w, 3); }));
  steps.push_back(on_page("edit the device", 3, [](wxWindow* w) {
    s_hand(w).select_item(1136, "DEV3 (GPS)");
    s_hand(w).click(1131);
  }));
  steps.push_back(on("the new port", "141", [](wxWindow* w) {
    s_hand(w).choose(1139, "");
    s_hand(w).click(1);
  }));
  steps.push_back(on_page("time in", 3, [](wxWindow* w) {
    s_hand(w).select_row(1135, "Time");
    s_hand(w).select_item(1136, "IN", "DEV3 (LINK3)");
    s_hand(w).click(1137);
  }));
  steps.push_back(on_page("sounder depth out", 3, [](wxWindow* w) {
    s_hand(w).select_row(1135, "Sounder Depth");
    s_hand(w).select_item(1136, "OUT", "DEV3 (LINK3)");
    s_hand(w).click(1137);
    s_hand(w).select_item(1136, "DEV3 (LINK3)");
  }));
  steps.push_back(on_page("picture of the NMEA devices", 3, picture("nmea-devices")));
  steps.push_back(on_page("port monitor", 3, [](wxWindow* w) { s_hand(w).click(1133); }));
  steps.push_back(on("picture of the port monitor", "7015", picture("port-monitor")));
  steps.push_back(on("close the monitor", "7015", [](wxWindow* w) { s_hand(w).click(1); }));
  steps.push_back(on_page("OK", 3, [](wxWindow* w) {
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(w->FindWindow(wxID_OK));
    w->GetEventHandler()->ProcessEvent(ok);
  }));
  return steps;
}

s_step password_steps() {
  return on("password", "129", [](wxWindow* w) {
    s_hand(w).type(1001, "quorle");
    s_hand(w).click(1);
  });
}

// An address with an octet of 999 and a blank one is refused, and the dialog
// stays; it is cancelled, and OK saves the sheet.
std::vector<s_step> address_steps() {
  std::vector<s_step> steps{password_steps()};
  steps.push_back(on("Ports page", s_wx_sheet::name, [](wxWindow* w) { show_page(w, 1); }));
  steps.push_back(on_page("edit LINK1", 1, [](wxWindow* w) {
    s_hand(w).select_row(1019, "LINK1");
    s_hand(w).click(1022);
  }));
  steps.push_back(on("first octet 999", "146",
                     [](wxWindow* w) { s_x_hand().replace(address_fields(w, 1152)[0], "999"); }));
  steps.push_back(on("second octet blank", "146",
                     [](wxWindow* w) { s_x_hand().replace(address_fields(w, 1152)[1], ""); }));
  steps.push_back(on("OK", "146", [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
  steps.push_back(after_boxes("still open", 1, "146", [](wxWindow* w) {
    say("dialog: open");
    s_hand(w).click(2);
  }));
  steps.push_back(on_page("OK the sheet", 1, [](wxWindow* w) { s_x_hand().click(w->FindWindow(wxID_OK)); }));
  return steps;
}

// A change, a save that fails (the configuration's place is taken by a
// folder), Apply and OK; the sheet stays with Apply offered; the cause is
// mended and OK saves.
std::vector<s_step> failed_save_steps() {
  namespace fs = std::filesystem;
  std::vector<s_step> steps{password_steps()};
  steps.push_back(
      on_page("untick full screen", 0, [](wxWindow* w) { s_x_hand().click(w->FindWindow(1013)); }));
  const auto unticked = []() -> wxWindow* {
    wxWindow* sheet = window_named(s_wx_sheet::name);
    auto* box = sheet ? dynamic_cast<wxCheckBox*>(sheet->FindWindow(1013)) : nullptr;
    return box && !box->GetValue() ? sheet : nullptr;
  };
  steps.push_back({"the save cannot be written", unticked, [](wxWindow* w) {
                     fs::rename(program_file("configuration.xml"), program_file("configuration.xml.kept"));
                     fs::create_directories(program_file("configuration.xml") / "in-the-way");
                     say(std::string("apply: ") + (w->FindWindow(wxID_APPLY)->IsEnabled() ? "on" : "off"));
                     s_x_hand().click(w->FindWindow(wxID_APPLY));
                   }});
  steps.push_back(after_boxes("after Apply", 1, s_wx_sheet::name, [](wxWindow* w) {
    say(std::string("apply: ") + (w->FindWindow(wxID_APPLY)->IsEnabled() ? "on" : "off"));
    s_x_hand().click(w->FindWindow(wxID_OK));
  }));
  steps.push_back(after_boxes("after OK", 3, s_wx_sheet::name, [](wxWindow* w) {
    say("sheet: open");
    say(std::string("apply: ") + (w->FindWindow(wxID_APPLY)->IsEnabled() ? "on" : "off"));
    fs::remove_all(program_file("configuration.xml"));
    fs::rename(program_file("configuration.xml.kept"), program_file("configuration.xml"));
    s_x_hand().click(w->FindWindow(wxID_OK));
  }));
  return steps;
}

// A new password whose file cannot be written (its place is taken by a
// folder): the page says so; the sheet is cancelled.
std::vector<s_step> unsaved_password_steps() {
  namespace fs = std::filesystem;
  std::vector<s_step> steps{password_steps()};
  steps.push_back(on_page("change the password", 0, [](wxWindow* w) {
    fs::create_directories(program_file("sp.dat") / "in-the-way");
    s_x_hand().click(w->FindWindow(1052));
  }));
  steps.push_back(
      on("old password", "148", [](wxWindow* w) { s_x_hand().replace(w->FindWindow(1001), "quorle"); }));
  steps.push_back(
      on("new password", "148", [](wxWindow* w) { s_x_hand().replace(w->FindWindow(1002), "pw2"); }));
  steps.push_back(on("OK", "148", [](wxWindow* w) { s_x_hand().click(w->FindWindow(1)); }));
  steps.push_back(after_boxes("cancel the sheet", 1, s_wx_sheet::name, [](wxWindow* w) {
    fs::remove_all(program_file("sp.dat"));
    s_x_hand().click(w->FindWindow(wxID_CANCEL));
  }));
  return steps;
}

// Unsaved work on the sheet (full screen unticked) when the system asks the
// utility to end: SIGTERM.
std::vector<s_step> signal_steps() {
  std::vector<s_step> steps{password_steps()};
  steps.push_back(
      on_page("untick full screen", 0, [](wxWindow* w) { s_x_hand().click(w->FindWindow(1013)); }));
  const auto unticked = []() -> wxWindow* {
    wxWindow* sheet = window_named(s_wx_sheet::name);
    auto* box = sheet ? dynamic_cast<wxCheckBox*>(sheet->FindWindow(1013)) : nullptr;
    return box && !box->GetValue() ? sheet : nullptr;
  };
  steps.push_back({"SIGTERM", unticked, [](wxWindow* w) {
                     say(std::string("apply: ") + (w->FindWindow(wxID_APPLY)->IsEnabled() ? "on" : "off"));
                     ::kill(::getpid(), SIGTERM);
                   }});
  return steps;
}

class s_probe_app final : public s_rigtune_app {
public:
  bool OnInit() override {
    if (argc < 2)
      return false;
    const std::string scenario = argv[1].utf8_string();
    const std::string pictures = argc > 2 ? argv[2].utf8_string() : std::string();
    // Pictures the same from run to run: no blinking caret, no animations.
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, "gtk-enable-animations", FALSE,
                 nullptr);
    set_modal_boxes(&m_boxes);
    std::vector<s_step> steps;
    if (scenario == "cancel")
      steps.push_back(on("cancel", "129", [](wxWindow* w) { s_hand(w).click(2); }));
    else if (scenario == "edit")
      steps = edit_steps(pictures);
    else if (scenario == "address")
      steps = address_steps();
    else if (scenario == "failed-save")
      steps = failed_save_steps();
    else if (scenario == "unsaved-password")
      steps = unsaved_password_steps();
    else if (scenario == "signal")
      steps = signal_steps();
    m_driver = std::make_unique<s_driver>(std::move(steps));
    m_driver->Start(s_driver::tick_ms);
    return s_rigtune_app::OnInit();
  }
  int OnExit() override {
    m_driver.reset();
    set_modal_boxes(nullptr);
    return s_rigtune_app::OnExit();
  }

private:
  s_answering_boxes m_boxes;
  std::unique_ptr<s_driver> m_driver;
};

} // namespace

wxIMPLEMENT_APP(s_probe_app);
