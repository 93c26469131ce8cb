// Devices the configuration names that do not start, in the real program on
// the simulated vessel: the ship data's module missing from the program
// folder and a device id given twice are said over the echograms in the
// language pack's words, and the transceivers go on pinging. The LAN's link
// module missing, a LAN link whose destination is no address (left out,
// rather than sending to the broadcast address), links the display cannot
// open as written, and transceiver numbers damaged in the file, are said the
// same way, as are transceivers that answer as others and are refused.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf16.h"
#include "tools/demo-screen/tests/demo_station.h"
#include "tools/demo-screen/tests/notice_on_screen.h"

using namespace s_core;
using namespace s_core::s_test;
namespace fs = std::filesystem;

namespace {

using t_edits = std::vector<std::pair<std::string, std::string>>;

// A demo station whose program folder lacks a module and whose
// configuration has each text of `edits` replaced; its display program
// started, on an X display of the test's.
class absent_devices : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
    ASSERT_TRUE(m_station.installed());
  }

  // An empty `module` leaves the folder whole.
  void damage(const fs::path& module, const t_edits& edits) {
    if (!module.empty())
      fs::remove(m_station.bin() / module);
    const fs::path file = m_station.bin() / "configuration.xml";
    std::string text = s_demo_station::text_of(file);
    for (const auto& [from, to] : edits) {
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << text;
      text.replace(at, from.size(), to);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }

  // The display program's window, once it shows.
  Window start_display() {
    m_station.start_display();
    return s_demo::s_operator_hand::wait_for_window(m_x);
  }

  void close(const s_demo::s_operator_hand& hand) {
    EXPECT_TRUE(hand.close()) << "no exit confirmation";
    EXPECT_EQ(m_station.wait_display(60000), 0) << m_station.log();
  }

  s_x_display m_x;
  s_demo_station m_station;
};

TEST_F(absent_devices, a_missing_module_and_a_repeated_id_are_said_and_the_rest_runs) {
  // The clock device under the first transceiver's id, and a plotter's link
  // typed wrong.
  const std::string lan = R"(<links_group module="links/ipwire.lci">)";
  damage(
      fs::path("devices") / "nmea.dev",
      {{R"(<device id="TME1"/>)", R"(<device id="KTRB1"/>)"},
       {lan, lan + R"(<link id="PLOTTER" port="0" param="enable_send:1;dst:999.1.1.1;port_send:40650;"/>)"}});
  ASSERT_TRUE(m_station.start_simulator());
  const Window window = start_display();
  ASSERT_NE(window, 0u) << m_station.log();
  const s_demo::s_operator_hand hand(m_x, window);
  s_notice_on_screen notice;
  EXPECT_TRUE(notice.shows(hand, L"The device module 'devices/nmea.dev' cannot be loaded.\n"
                                 L"Not working: NMEA1.\n"
                                 L"The device id 'KTRB1' is given twice in the configuration.\n"
                                 L"The second device (devices/time.dev) is not working.\n"
                                 L"The link 'PLOTTER' (LAN) is not working:\n"
                                 L"its parameter 'dst:999.1.1.1' cannot be read."))
      << m_station.log();
  EXPECT_NE(
      m_station.log().find("Link 'PLOTTER' (LAN) is not used: its parameter 'dst:999.1.1.1' cannot be read"),
      std::string::npos)
      << m_station.log();
  // Clicked away (it lies in the middle of the echograms, left of the
  // docked panels).
  const s_screen_rect r = hand.on_screen();
  hand.click({s_demo::docked_width + (r.width - s_demo::docked_width) / 2, r.height / 2});
  // The transceivers ping on: both views of the first and the second's.
  ASSERT_TRUE(m_station.log_says(s_demo_station::profile_applied, 90000)) << m_station.log();
  EXPECT_TRUE(hand.ping());
  std::vector<s_column_run> runs;
  EXPECT_TRUE(s_demo_station::wait_until(
      [&] {
        const s_picture::s_png_image shot{r.width, r.height, hand.pixels()};
        runs = echo_columns(shot, 60, shot.height - 130, 20);
        return runs.size() >= 3;
      },
      30000))
      << "three channel views with echo lines\n"
      << m_station.log();
  close(hand);
}

// The LAN's link module moved away, a serial number and a frequency no
// transceiver can have: the module is named with the devices left without
// their links, and each number read as 0 as the file has it.
TEST_F(absent_devices, a_missing_link_module_and_refused_numbers_are_said) {
  damage(fs::path("links") / "ipwire.lci", {{R"(<config sn="1001")", R"(<config sn="99999999999")"},
                                            {R"(<lf_freq freq="120000")", R"(<lf_freq freq="4294967297")"}});
  const Window window = start_display();
  ASSERT_NE(window, 0u) << m_station.log();
  const s_demo::s_operator_hand hand(m_x, window);
  s_notice_on_screen notice;
  const std::wstring told = L"The link module 'links/ipwire.lci' cannot be loaded.\n"
                            L"Without their link: KTRB1, KTRB2, NMEA1.\n"
                            L"Transceiver KTRB1: config sn=\"99999999999\" in the configuration cannot be "
                            L"taken; 0 is used.\n"
                            L"Transceiver KTRB2: lf_freq freq=\"4294967297\" in the configuration cannot be "
                            L"taken; 0 is used.";
  // Its commas are drawn as commas, not as the full stops a font without
  // one would put in their place.
  std::wstring with_stops = told;
  std::replace(with_stops.begin(), with_stops.end(), L',', L'.');
  EXPECT_TRUE(notice.reads_as(hand, told, with_stops)) << m_station.log();
  close(hand);
}

// Links the display cannot open as the file writes them, each said by name
// with what keeps it from opening: a protocol no LAN link carries, one no
// link knows, a listen port of 0 (any free port) and a destination given
// twice (the second would take the first's transceiver's commands).
TEST_F(absent_devices, each_link_the_display_cannot_open_is_said) {
  const std::string lan = R"(<links_group module="links/ipwire.lci">)";
  damage(
      fs::path("devices") / "recorder.dev",
      {{lan,
        lan +
            R"(<link id="PLOTTER" port="0" param="enable_send:1;dst:127.0.0.1;proto:tcp;port_send:40650;"/>)"
            R"(<link id="SONAR" port="0" param="enable_listen:1;dst:127.0.0.1;proto:xyz;port_listen:40651;"/>)"
            R"(<link id="LOG" port="0" param="enable_listen:1;dst:127.0.0.1;port_listen:0;"/>)"
            R"(<link id="SPARE" port="0" param="enable_send:1;dst:127.0.0.2;port_send:40652;dst:127.0.0.3;"/>)"}});
  const Window window = start_display();
  ASSERT_NE(window, 0u) << m_station.log();
  const s_demo::s_operator_hand hand(m_x, window);
  s_notice_on_screen notice;
  EXPECT_TRUE(notice.shows(hand, L"The link 'PLOTTER' (LAN) is not working:\n"
                                 L"its parameter 'proto:tcp' cannot be read.\n"
                                 L"The link 'SONAR' (LAN) is not working:\n"
                                 L"its parameter 'proto:xyz' cannot be read.\n"
                                 L"The link 'LOG' (LAN) is not working:\n"
                                 L"its parameter 'port_listen:0' cannot be read.\n"
                                 L"The link 'SPARE' (LAN) is not working:\n"
                                 L"its parameter 'dst:127.0.0.2;dst:127.0.0.3' cannot be read."))
      << m_station.log();
  close(hand);
}

// Two transceivers swapped at sea: each device's link leads to the other's
// transceiver, which answers the connect with its own serial number and
// type. Neither is pinged nor drawn, however long the operator has the
// pinging on, and the notice says where each answered and with what.
TEST_F(absent_devices, transceivers_answering_as_each_other_are_refused_and_draw_nothing) {
  const fs::path file = m_station.bin() / "configuration.xml";
  const std::string text = s_demo_station::text_of(file);
  const auto attributes = [&](const std::string& id) {
    const size_t from = text.find("<link id=\"" + id + "\" ");
    EXPECT_NE(from, std::string::npos) << text;
    const size_t start = from + id.size() + 12, end = text.find("/>", start);
    return text.substr(start, end - start);
  };
  const auto address = [](const std::string& link) {
    const size_t at = link.find("dst:") + 4;
    return s_platform::from_utf8(link.substr(at, link.find(';', at) - at));
  };
  const std::string first = attributes("KTRB1_LAN"), second = attributes("KTRB2_LAN");
  damage({}, {{first, second}, {"<link id=\"KTRB2_LAN\" " + second, "<link id=\"KTRB2_LAN\" " + first}});
  const fs::path journal = m_station.root() / "Logs" / "journal.txt";
  ASSERT_TRUE(m_station.start_simulator({"--journal", journal.string()}));
  const Window window = start_display();
  ASSERT_NE(window, 0u) << m_station.log();
  const s_demo::s_operator_hand hand(m_x, window);
  s_notice_on_screen notice;
  EXPECT_TRUE(notice.shows(hand,
                           L"Transceiver KTRB1 is not used:\n"
                           L"the one at " +
                               address(second) +
                               L" answers with serial number 1002, not 1001, type 66, not 196.\n"
                               L"Nothing of it is drawn until the configured one answers.\n"
                               L"Transceiver KTRB2 is not used:\n"
                               L"the one at " +
                               address(first) +
                               L" answers with serial number 1001, not 1002, type 196, not 66.\n"
                               L"Nothing of it is drawn until the configured one answers.",
                           90000))
      << m_station.log();
  ASSERT_TRUE(m_station.log_says(s_demo_station::profile_applied, 90000)) << m_station.log();
  EXPECT_TRUE(hand.ping());
  // Ship data goes on arriving from the simulator while the pinging is on:
  // five fixes sent after the button is time enough for lines to be drawn.
  const auto fixes = [&] {
    const std::string said = s_demo_station::text_of(journal);
    size_t n = 0;
    for (size_t at = said.find(" fix "); at != std::string::npos; at = said.find(" fix ", at + 1))
      ++n;
    return n;
  };
  const size_t fixes_at_ping = fixes();
  ASSERT_TRUE(s_demo_station::wait_until([&] { return fixes() >= fixes_at_ping + 5; }, 60000))
      << s_demo_station::text_of(journal);
  EXPECT_EQ(s_demo_station::text_of(journal).find(" bottom "), std::string::npos)
      << "a refused transceiver was pinged\n"
      << s_demo_station::text_of(journal);
  const s_screen_rect r = hand.on_screen();
  const s_picture::s_png_image shot{r.width, r.height, hand.pixels()};
  EXPECT_TRUE(echo_columns(shot, 60, shot.height - 130, 20).empty()) << "echo lines drawn";
  close(hand);
}

} // namespace
