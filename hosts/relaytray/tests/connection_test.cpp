// The relay program as its user meets it, through the X server: it starts in
// the tray; a double click on its icon (two real clicks, which GTK reports
// one by one) shows the dialog, and another hides it; "Serial port" and
// Start relay a sharing server's depth sentences to the plotter's port. The
// server is a station of its own (relaytray_server_station): killed, the
// status line says the connection is lost within the loss time, and nothing
// more is relayed; started again, the relay relays again and says so.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "hosts/relaytray/gui/relaytray_resources.h"
#include "hosts/relaytray/tests/fake_tray.h"
#include "hosts/relaytray/tests/relay_fixture.h"
#include "hosts/relaytray/tests/relay_program.h"
#include "tests/support/poll_until.h"
#include "tests/support/private_network.h"
#include "tests/support/udp_listener.h"
#include "tests/support/wx_pump.h"
#include "tests/support/x_display.h"

using namespace s_core;
using namespace s_core::s_relaytray;
using namespace relaytray_test;
using s_test::poll_until;

namespace {

// The plotter's port on 127.0.0.1.
constexpr uint16_t plotter_port = 45230;
// From a server's end to the status line that says so: the client hears the
// connection close at once; a server that falls silent instead is given up
// at the second of its 6-second checks.
constexpr int loss_ms = 12000;
// A server that starts is followed once it has announced (every 3 s) and
// answered; a loaded machine starts processes slowly.
constexpr int return_ms = 40000;

std::string connection_configuration() {
  return configuration_xml(
      "  <links_group module=\"links/ipwire.lci\">\n    <link id=\"PLOTTER\" port=\"0\" "
      "param=\"enable_send:1;dst:127.0.0.1;port_send:" +
          std::to_string(plotter_port) + ";\"/>\n  </links_group>\n",
      sharing_group() +
          "  <device_group module=\"devices/nmea.dev\">\n    <device id=\"NMEA1\">\n"
          "      <link id=\"PLOTTER\"/>\n      <out_period ms=\"1000\"/>\n"
          "      <nmea_out><sensor id=\"Sounder Depth\"><DBT/></sensor></nmea_out>\n    </device>\n"
          "  </device_group>\n");
}

// The sharing server station, a process the test kills as a display program
// is killed.
class s_server_station {
public:
  s_server_station() {
    int out[2];
    if (::pipe(out) != 0)
      return;
    m_child = ::fork();
    if (m_child == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      const std::string group = std::to_string(group_port), sessions = std::to_string(server_port);
      ::execl(KVR_SERVER_STATION, KVR_SERVER_STATION, group.c_str(), sessions.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    m_output = out[0];
  }
  ~s_server_station() { kill(); }
  s_server_station(const s_server_station&) = delete;
  s_server_station& operator=(const s_server_station&) = delete;

  // Once it says it serves.
  bool serving() {
    char said[8] = {};
    return m_output >= 0 && ::read(m_output, said, 7) == 7 && std::string(said) == "serving";
  }
  // As by kill -9: its sockets close with the process.
  void kill() {
    if (m_child > 0) {
      ::kill(m_child, SIGKILL);
      ::waitpid(m_child, nullptr, 0);
      m_child = -1;
    }
    if (m_output >= 0)
      ::close(m_output);
    m_output = -1;
  }

private:
  pid_t m_child = -1;
  int m_output = -1;
};

// The statuses the test reads off the screen.
const wchar_t* const relaying_status = L"Connected to the sharing server: relaying to the NMEA port";
const wchar_t* const lost_status =
    L"The connection to the sharing server is lost: waiting for it to come back";

// The dialog as the program shows it, laid out here from the program's own
// resources with the toolkit on the same display and the same settings
// (`home`) as the program: where "Serial port" and Start lie, from its top
// left, and the status line's place and pixels for each status the test
// reads.
struct s_dialog_look {
  wxPoint serial, start;
  struct s_status {
    s_test::s_screen_rect at; // from the dialog's top left
    std::vector<uint8_t> rgba;
  };
  std::map<std::wstring, s_status> statuses;
};
s_dialog_look dialog_look(const s_test::s_x_display& x, const std::string& home) {
  ::setenv("HOME", home.c_str(), 1);
  wxApp::SetInstance(new wxApp);
  int argc = 1;
  char name[] = "relaytray";
  char* argv[] = {name, nullptr};
  s_dialog_look look;
  if (!wxEntryStart(argc, argv))
    return look;
  {
    wxDialog dialog;
    dialog_resources().load_dialog(&dialog, nullptr, id_relay_dialog);
    auto* status = dynamic_cast<wxStaticText*>(dialog.FindWindow(id_status));
    const auto centre = [&](int id) {
      const wxRect r = dialog.FindWindow(id)->GetRect();
      return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    };
    // As the dialog shows a status: the text wrapped, the dialog fitted.
    for (const wchar_t* text :
         {L"Ready: sharing device 'NET1', NMEA device 'NMEA1'", relaying_status, lost_status}) {
      status->SetLabel(text);
      status->Wrap(360);
      dialog.GetSizer()->SetSizeHints(&dialog);
      dialog.Show();
      s_test::pump(500);
      const wxRect r = status->GetScreenRect();
      const wxPoint origin = dialog.GetScreenPosition();
      look.statuses[text] = {{r.x - origin.x, r.y - origin.y, r.width, r.height},
                             x.pixels({r.x, r.y, r.width, r.height})};
      dialog.Hide();
    }
    look.serial = centre(id_port_serial);
    look.start = centre(id_start);
    s_test::pump(200);
  }
  wxEntryCleanup();
  return look;
}

// The relay's sentences the plotter took since `from`.
size_t relayed_since(const s_test::s_udp_listener& plotter,
                     s_test::s_udp_listener::t_clock::time_point from) {
  size_t n = 0;
  for (const auto& d : plotter.received())
    n += d.at >= from && d.bytes.rfind("$SDDBT,,f,031.20,M,,F*", 0) == 0;
  return n;
}

// The time the log first holds `text` after `from_size` characters.
bool logged(const s_relay_program& relay, const std::string& text, size_t from_size, int timeout_ms) {
  return poll_until([&] { return relay.log().find(text, from_size) != std::string::npos; }, timeout_ms);
}

} // namespace

TEST(relay_connection,
     the_status_follows_its_server_killed_and_back_and_a_double_click_shows_and_hides_once) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
  ASSERT_TRUE(s_test::inside_private_network())
      << "multicast runs only inside tools/netns-run (ctest does that)";
  s_test::s_x_display x;
  ASSERT_TRUE(x.is_open()) << "no X display";
  s_test::s_udp_listener plotter(plotter_port);
  ASSERT_TRUE(plotter.bound());
  s_server_station server;
  ASSERT_TRUE(server.serving());
  s_relay_program relay(connection_configuration(),
                        {"devices/fleetcast.dev", "devices/nmea.dev", "links/ipwire.lci"});
  const s_dialog_look look = dialog_look(x, relay.root().string());
  ASSERT_GT(look.start.x, look.serial.x) << "the dialog could not be laid out";
  ASSERT_FALSE(look.statuses.at(lost_status).rgba.empty());
  ASSERT_NE(look.statuses.at(lost_status).rgba, look.statuses.at(relaying_status).rgba);
  s_fake_tray tray;
  ASSERT_TRUE(tray.start(true));
  relay.start();
  ASSERT_TRUE(poll_until([&] { return tray.icons() == 1; }, 60000)) << relay.log();
  ASSERT_TRUE(logged(relay, "Relay start-up OK", 0, 60000)) << relay.log();

  // A double click on the icon, as the user makes it: the dialog shows and
  // stays shown; the next one hides it.
  const std::string title = "Proxy Module Client KVR";
  const auto double_click_icon = [&] {
    const s_test::s_screen_rect icon = x.geometry(tray.icon());
    x.move_pointer(icon.x + icon.width / 2, icon.y + icon.height / 2);
    x.click();
    x.click();
  };
  const auto dialog_shown = [&] { return x.find_window(title) != 0; };
  ASSERT_TRUE(poll_until([&] { return x.geometry(tray.icon()).width > 0; }, 10000));
  double_click_icon();
  ASSERT_TRUE(poll_until(dialog_shown, 10000)) << "a double click shows the dialog\n" << relay.log();

  // "Serial port", then Start: the client connects and relays.
  const s_test::s_screen_rect dialog = x.geometry(x.find_window(title));
  // Start is enabled by the choice: its face changes.
  const s_test::s_screen_rect start_face{dialog.x + look.start.x - 16, dialog.y + look.start.y - 6, 32, 12};
  const std::vector<uint8_t> start_disabled = x.pixels(start_face);
  x.move_pointer(dialog.x + look.serial.x, dialog.y + look.serial.y);
  x.click();
  const bool enabled = poll_until([&] { return x.pixels(start_face) != start_disabled; }, 10000);
  // The choice came after the double click: once it has taken effect, a
  // second toggle by that double click would have too.
  ASSERT_TRUE(dialog_shown()) << "one double click toggles once";
  ASSERT_TRUE(enabled) << "Start enabled";
  x.move_pointer(dialog.x + look.start.x, dialog.y + look.start.y);
  x.click();
  // The status line as the user reads it, and as the log says it.
  const auto says = [&](const wchar_t* text) {
    const s_dialog_look::s_status& status = look.statuses.at(text);
    const s_test::s_screen_rect at = x.geometry(x.find_window(title));
    return x.pixels({at.x + status.at.x, at.y + status.at.y, status.at.width, status.at.height}) ==
           status.rgba;
  };
  ASSERT_TRUE(
      logged(relay, "Relay status: Connected to the sharing server: relaying to the NMEA port", 0, return_ms))
      << relay.log();
  EXPECT_TRUE(poll_until([&] { return says(relaying_status); }, 5000)) << "the screen says it relays";
  EXPECT_TRUE(poll_until([&] { return relayed_since(plotter, {}) >= 1; }, 10000)) << relay.log();

  // The server killed: lost, within the loss time, and nothing relayed.
  size_t mark = relay.log().size();
  server.kill();
  EXPECT_TRUE(
      logged(relay,
             "|WARNING|\tRelay status: The connection to the sharing server is lost: waiting for it to "
             "come back",
             mark, loss_ms))
      << relay.log();
  const auto lost = std::chrono::steady_clock::now();
  EXPECT_TRUE(poll_until([&] { return says(lost_status); }, 5000)) << "the screen says it is lost";
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(relayed_since(plotter, lost + std::chrono::seconds(2)), 0u) << "a sentence held back at the loss";
  EXPECT_EQ(relay.log().find("Relay status: Connected", mark), std::string::npos) << relay.log();

  // Back: relaying again, and sentences arrive again.
  mark = relay.log().size();
  s_server_station again;
  ASSERT_TRUE(again.serving());
  EXPECT_TRUE(logged(relay, "Relay status: Connected to the sharing server: relaying to the NMEA port", mark,
                     return_ms))
      << relay.log();
  EXPECT_TRUE(poll_until([&] { return says(relaying_status); }, 5000)) << "the screen says it relays again";
  const auto back = std::chrono::steady_clock::now();
  EXPECT_TRUE(poll_until([&] { return relayed_since(plotter, back) >= 1; }, 10000)) << relay.log();
  // What the log held back of the outage came before the news of the
  // return, not after it.
  const std::string text = relay.log();
  const size_t reconnected = text.find("Network sharing: connected to the server", mark);
  ASSERT_NE(reconnected, std::string::npos) << text;
  EXPECT_EQ(text.find("before this line)", reconnected), std::string::npos) << text;
  EXPECT_EQ(text.find("since the last line)", reconnected), std::string::npos) << text;

  // The next double click hides the dialog; SIGTERM ends the program.
  double_click_icon();
  const s_test::s_screen_rect icon = x.geometry(tray.icon()), shown = x.geometry(x.find_window(title));
  EXPECT_TRUE(poll_until([&] { return !dialog_shown(); }, 10000))
      << "a double click hides the dialog: icon at " << icon.x << "," << icon.y << " " << icon.width << "x"
      << icon.height << ", dialog at " << shown.x << "," << shown.y << " " << shown.width << "x"
      << shown.height;
  relay.kill(SIGTERM);
  EXPECT_EQ(relay.wait(90000), 0) << relay.log();
}
