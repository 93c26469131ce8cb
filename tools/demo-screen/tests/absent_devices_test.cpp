// Devices the configuration names that do not start, in the real program on
// the simulated vessel: the ship data's module missing from the program
// folder and a device id given twice are said over the echograms in the
// language pack's words, and the transceivers go on pinging. The LAN's link
// module missing, a LAN link whose destination is no address (left out,
// rather than sending to the broadcast address), and transceiver numbers
// damaged in the file, are said the same way.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

  void damage(const fs::path& module, const t_edits& edits) {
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
  EXPECT_TRUE(notice.shows(hand,
                           L"The link module 'links/ipwire.lci' cannot be loaded.\n"
                           L"Without their link: KTRB1, KTRB2, NMEA1.\n"
                           L"Transceiver KTRB1: config sn=\"99999999999\" in the configuration cannot be "
                           L"taken; 0 is used.\n"
                           L"Transceiver KTRB2: lf_freq freq=\"4294967297\" in the configuration cannot be "
                           L"taken; 0 is used."))
      << m_station.log();
  close(hand);
}

} // namespace
