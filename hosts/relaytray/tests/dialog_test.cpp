// The program as the user meets it, under Xvfb: the application object
// makes the dialog over the real core, with the sharing device that needs
// no network; the test clicks through it (controls, tray icon, close box,
// Exit) by the events the widgets send.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/taskbar.h>
#include <wx/tglbtn.h>

#include "hosts/relaytray/gui/proxy_kvr_app.h"
#include "hosts/relaytray/gui/relaytray_resources.h"
#include "hosts/relaytray/tests/fake_tray.h"
#include "hosts/relaytray/tests/relay_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wx_pump.h"

using namespace s_core;
using namespace s_core::s_relaytray;
using namespace relaytray_test;
using s_core::s_test::pump_until;

namespace {

class dialog : public testing::Test {
protected:
  ~dialog() override {
    if (!m_app)
      return;
    if (CProxyKVRDlg* dlg = m_app->dialog())
      dlg->Destroy();
    pump_until([&] { return m_app->dialog() == nullptr; });
    m_app->OnExit();
    wxEntryCleanup();
  }

  // Starts the program on the test's configuration (none when empty).
  void start_program(const std::string& xml) {
    if (!xml.empty())
      folder.write_configuration(xml);
    m_app = new CProxyKVRApp({folder.base(), folder.configuration(), {.interval_ms = 50, .elapsed_ms = 1000}},
                             L"");
    wxApp::SetInstance(m_app);
    int argc = 1;
    char name[] = "relaytray";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    ASSERT_TRUE(m_app->CallOnInit());
    ASSERT_NE(dlg(), nullptr);
  }

  // A moment of the event loop's work, for what must not happen.
  static void pump() { s_test::pump(200); }

  CProxyKVRDlg* dlg() const { return m_app->dialog(); }
  template <class T = wxWindow> T* control(int id) const { return dynamic_cast<T*>(dlg()->FindWindow(id)); }

  // A click as the widget reports it.
  void click(int id, wxEventType type, bool checked = true) {
    wxWindow* w = dlg()->FindWindow(id);
    ASSERT_NE(w, nullptr) << id;
    wxCommandEvent event(type, id);
    event.SetEventObject(w);
    event.SetInt(checked);
    if (auto* toggle = dynamic_cast<wxToggleButton*>(w))
      toggle->SetValue(checked);
    w->GetEventHandler()->ProcessEvent(event);
  }
  // A double click on the icon as GTK's tray tells it: two clicks. The
  // window has been mapped or unmapped when it returns, as it has by the
  // time a user clicks again. (relay_program clicks through the X server.)
  void double_click_tray() {
    for (int click = 0; click < 2; ++click) {
      wxTaskBarIconEvent event(wxEVT_TASKBAR_LEFT_DOWN, nullptr);
      dlg()->tray().events().ProcessEvent(event);
    }
    pump();
  }
  // The status line as one line, however the dialog wraps it.
  std::wstring status() const {
    std::wstring text = control<wxStaticText>(id_status)->GetLabel().ToStdWstring();
    std::replace(text.begin(), text.end(), L'\n', L' ');
    return text;
  }
  bool start_checked() const { return control<wxToggleButton>(id_start)->GetValue(); }
  bool start_enabled() const { return control(id_start)->IsEnabled(); }

  // A tray on the display; it outlives the program, whose icon it holds.
  s_fake_tray& start_tray() {
    m_tray.emplace();
    EXPECT_TRUE(m_tray->start());
    return *m_tray;
  }

  s_test::s_log_capture log;
  s_relay_folder folder;
  std::optional<s_fake_tray> m_tray;
  CProxyKVRApp* m_app = nullptr;
};

} // namespace

TEST_F(dialog, starts_in_the_tray_relays_and_ends_by_exit) {
  s_fake_tray& tray = start_tray();
  start_program(configuration_xml("", standin_sharing_group()));

  // In the tray, hidden, with the start-up's outcome ready to read.
  ASSERT_TRUE(pump_until([&] { return tray.icons() == 1; }));
  EXPECT_TRUE(dlg()->tray().installed());
  EXPECT_FALSE(dlg()->IsShown());
  EXPECT_EQ(status(), L"Ready: sharing device 'NET1', no NMEA device Choose the port type, then Start");
  EXPECT_TRUE(control<wxRadioButton>(id_port_disabled)->GetValue());
  EXPECT_FALSE(start_enabled());
  EXPECT_FALSE(control(id_port_settings)->IsEnabled());
  EXPECT_FALSE(control(id_port_virtual)->IsEnabled());

  // A double click on the icon shows the dialog, another hides it; its
  // close box hides it too.
  double_click_tray();
  EXPECT_TRUE(dlg()->IsShown());
  double_click_tray();
  EXPECT_FALSE(dlg()->IsShown());
  double_click_tray();
  dlg()->Close();
  pump();
  ASSERT_NE(dlg(), nullptr);
  EXPECT_FALSE(dlg()->IsShown());

  // Serial port, then Start: checked and held down until the client runs.
  click(id_port_serial, wxEVT_RADIOBUTTON);
  EXPECT_TRUE(start_enabled());
  click(id_start, wxEVT_TOGGLEBUTTON, true);
  EXPECT_TRUE(dlg()->core().running());
  EXPECT_TRUE(start_checked());
  EXPECT_EQ(status(), L"Started: waiting for a sharing server");
  ASSERT_TRUE(pump_until([&] { return start_enabled(); }));
  EXPECT_TRUE(start_checked());
  EXPECT_TRUE(
      pump_until([&] { return status() == L"Connected to the sharing server: relaying to the NMEA port"; }));

  // Unchecking Start stops the relay.
  click(id_start, wxEVT_TOGGLEBUTTON, false);
  EXPECT_FALSE(dlg()->core().running());
  EXPECT_FALSE(start_checked());
  EXPECT_EQ(status(), L"Stopped");

  // Exit ends the dialog, the program's loop and the tray icon.
  click(id_start, wxEVT_TOGGLEBUTTON, true);
  click(id_exit, wxEVT_BUTTON);
  ASSERT_TRUE(pump_until([&] { return dlg() == nullptr; }));
  EXPECT_TRUE(pump_until([&] { return tray.icons() == 0; }));
  EXPECT_EQ(log.count("Relay stopped"), 2u);
}

TEST_F(dialog, the_status_line_counts_relayed_sentences_dropped_for_a_wrong_checksum) {
  start_program(configuration_xml("", standin_sharing_group("NET1", 3)));
  click(id_port_serial, wxEVT_RADIOBUTTON);
  click(id_start, wxEVT_TOGGLEBUTTON, true);
  ASSERT_TRUE(pump_until([&] { return start_enabled(); }));
  EXPECT_TRUE(pump_until([&] {
    return status() ==
           L"Connected to the sharing server: relaying to the NMEA port 3 relayed sentences with a wrong "
           L"checksum dropped";
  })) << status();
  EXPECT_EQ(dlg()->core().sentences_dropped(), 3u);
}

TEST_F(dialog, a_relay_that_cannot_start_shows_why_at_once) {
  s_fake_tray& tray = start_tray();
  start_program("");
  EXPECT_TRUE(dlg()->IsShown());
  EXPECT_EQ(status(), L"The configuration file '" + folder.configuration_path() + L"' is missing");
  EXPECT_TRUE(pump_until([&] { return tray.icons() == 1; }));
  // Start tries the whole start-up again and says why it still fails.
  click(id_port_serial, wxEVT_RADIOBUTTON);
  click(id_start, wxEVT_TOGGLEBUTTON, true);
  EXPECT_FALSE(start_checked());
  EXPECT_TRUE(start_enabled());
  EXPECT_EQ(log.count_lines("|-ERROR-|\tRelay start-up failed ('FCNC')"), 2u);
}

TEST_F(dialog, without_a_tray_the_dialog_starts_shown_and_its_close_box_minimises_it) {
  start_program(configuration_xml("", standin_sharing_group()));
  EXPECT_TRUE(dlg()->IsShown());
  dlg()->Close();
  pump();
  ASSERT_NE(dlg(), nullptr);
  EXPECT_TRUE(dlg()->IsShown());
}

TEST_F(dialog, the_trays_menu_opens_the_about_box) {
  start_tray();
  start_program(configuration_xml("", standin_sharing_group()));
  std::wstring title, text;
  // Runs inside the About box's modal loop.
  dlg()->CallAfter([&] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* about = dynamic_cast<wxDialog*>(w); about && about->IsModal()) {
        title = about->GetTitle().ToStdWstring();
        if (auto* label = dynamic_cast<wxStaticText*>(about->FindWindow(1012)))
          text = label->GetLabel().ToStdWstring();
        about->EndModal(wxID_OK);
      }
  });
  wxCommandEvent command(wxEVT_MENU, id_about_command);
  dlg()->tray().events().ProcessEvent(command);
  EXPECT_EQ(title, L"About");
  EXPECT_EQ(text, L"Proxy Client Module for KVR-700");
}
