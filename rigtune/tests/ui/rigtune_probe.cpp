// The configuration utility with a driver in the operator's place, for the
// GUI test and the pictures of docs/. It is the utility's own application;
// the driver answers the message boxes (and prints them), finds the dialogs
// by their resource names, types into and clicks their controls by id, and
// draws the sheet into PNG files. Where the widget's own handling matters
// (the address fields, the sheet's buttons), the pointer and the keys go
// through the X server (XTEST), as an operator's do.
//   rigtune_probe refuse|cancel|edit|address|failed-save|unsaved-password|signal|
//                 installer|service|move|addresses|cancel-sheet|one-port|save|refused-save|
//                 click-typing|escape|hand-edit
//                 [<picture folder>]
// (the installer's scenarios are in installer_steps.cpp)
// It prints "box: <caption>: <text>" for every message box, "picture: <file>"
// for every picture, what a scenario checks ("apply: on|off", "sheet: open",
// "dialog: open") and "stuck: <step>" when a step never became possible;
// the exit code is the utility's (3 when stuck).
#include <gtk/gtk.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/wxdialogs/modal_boxes.h"
#include "rigtune/tests/ui/probe_driver.h"
#include "rigtune/ui/rigtune_app.h"

using namespace s_core::s_rigtune;

namespace rigtune_probe {

int g_boxes = 0;

} // namespace rigtune_probe

namespace {

using namespace rigtune_probe;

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

// The password, then the Basic page's full-screen box unticked, then
// `act` on the sheet once it shows unticked: work the file does not hold.
std::vector<s_step> full_screen_unticked_then(const char* what, std::function<void(wxWindow*)> act) {
  std::vector<s_step> steps{password_steps()};
  steps.push_back(
      on_page("untick full screen", 0, [](wxWindow* w) { s_x_hand().click(w->FindWindow(1013)); }));
  const auto unticked = []() -> wxWindow* {
    wxWindow* sheet = window_named(s_wx_sheet::name);
    auto* box = sheet ? dynamic_cast<wxCheckBox*>(sheet->FindWindow(1013)) : nullptr;
    return box && !box->GetValue() ? sheet : nullptr;
  };
  steps.push_back({what, unticked, std::move(act)});
  return steps;
}

// A change on the sheet, then the file edited by hand beside the utility
// (its try_fbo set), then OK: asked whether to save (Yes), then whether to
// write over the hand edit (Yes).
std::vector<s_step> hand_edit_steps() {
  return full_screen_unticked_then("edited by hand", [](wxWindow* w) {
    std::string text;
    {
      std::ifstream in(program_file("configuration.xml"), std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = text.find(R"(try_fbo="0")");
    if (at != std::string::npos)
      text.replace(at, 11, R"(try_fbo="1")");
    std::ofstream(program_file("configuration.xml"), std::ios::binary) << text;
    s_x_hand().click(w->FindWindow(wxID_OK));
  });
}

// A change, a save that fails (the configuration's place is taken by a
// folder), Apply and OK; the sheet stays with Apply offered; the cause is
// mended and OK saves.
std::vector<s_step> failed_save_steps() {
  namespace fs = std::filesystem;
  std::vector<s_step> steps = full_screen_unticked_then("the save cannot be written", [](wxWindow* w) {
    fs::rename(program_file("configuration.xml"), program_file("configuration.xml.kept"));
    fs::create_directories(program_file("configuration.xml") / "in-the-way");
    say(std::string("apply: ") + (w->FindWindow(wxID_APPLY)->IsEnabled() ? "on" : "off"));
    s_x_hand().click(w->FindWindow(wxID_APPLY));
  });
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
  return full_screen_unticked_then("SIGTERM", [](wxWindow* w) {
    say(std::string("apply: ") + (w->FindWindow(wxID_APPLY)->IsEnabled() ? "on" : "off"));
    ::kill(::getpid(), SIGTERM);
  });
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
      steps = address_steps(pictures);
    else if (scenario == "failed-save")
      steps = failed_save_steps();
    else if (scenario == "unsaved-password")
      steps = unsaved_password_steps();
    else if (scenario == "signal")
      steps = signal_steps();
    else if (scenario == "installer")
      steps = installer_steps();
    else if (scenario == "service")
      steps = service_steps();
    else if (scenario == "move")
      steps = move_steps();
    else if (scenario == "addresses")
      steps = addresses_steps(pictures);
    else if (scenario == "cancel-sheet")
      steps = cancel_steps();
    else if (scenario == "one-port")
      steps = one_port_steps();
    else if (scenario == "save")
      steps = save_steps();
    else if (scenario == "refused-save")
      steps = refused_save_steps();
    else if (scenario == "hand-edit")
      steps = hand_edit_steps();
    else if (scenario == "escape")
      steps = escape_steps();
    else if (scenario == "click-typing")
      steps = click_typing_steps();
    else if (scenario == "tree-escape")
      steps = tree_escape_steps();
    else if (scenario.rfind("unattached-port:", 0) == 0)
      steps = unattached_port_steps(scenario.substr(scenario.find(':') + 1));
    else if (scenario == "erase-after-refusal")
      steps = erase_after_refusal_steps();
    else if (scenario.rfind("typing:", 0) == 0)
      steps = typing_steps(scenario);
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

// The probe has no use for the wxGetApp() that the macro defines.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
wxIMPLEMENT_APP(s_probe_app);
#pragma GCC diagnostic pop
