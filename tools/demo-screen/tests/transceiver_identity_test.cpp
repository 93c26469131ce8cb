// Which transceiver answers at a configured address, in the real program on
// the simulated vessel, while it runs: another one fitted at a lost
// transceiver's address is refused and not pinged, and the right one put
// back (the mistake corrected) is driven and drawn again with the notice
// gone; two transceivers configured at one address are named at start, and
// the second sends nothing to the first one's transceiver; a dead
// transceiver's last frames repeated from its address are no lines.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/utf16.h"
#include "tools/demo-screen/tests/demo_station.h"
#include "tools/demo-screen/tests/notice_on_screen.h"
#include "tools/demo-screen/tests/repeating_proxy.h"

using namespace s_core;
using namespace s_core::s_test;
namespace fs = std::filesystem;

namespace {

class transceiver_identity : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
    ASSERT_TRUE(m_station.installed());
  }

  fs::path journal(const std::string& name) const {
    return m_station.root() / "Logs" / (name + ".txt");
  }
  // The pings a simulator made (each is told only by the settings it got).
  static size_t pings(const fs::path& journal) {
    const std::string said = s_demo_station::text_of(journal);
    size_t n = 0;
    for (size_t at = said.find(" bottom "); at != std::string::npos; at = said.find(" bottom ", at + 1))
      ++n;
    return n;
  }
  bool pinged(const fs::path& journal, size_t count, int timeout_ms = 60000) const {
    return s_demo_station::wait_until([&] { return pings(journal) >= count; }, timeout_ms);
  }

  // The display program's window, once it shows, with the operator's
  // profile applied.
  Window start_display() {
    m_station.start_display();
    const Window window = s_demo::s_operator_hand::wait_for_window(m_x);
    EXPECT_TRUE(m_station.log_says(s_demo_station::profile_applied, 90000)) << m_station.log();
    return window;
  }
  void close(const s_demo::s_operator_hand& hand) {
    EXPECT_TRUE(hand.close()) << "no exit confirmation";
    EXPECT_EQ(m_station.wait_display(60000), 0) << m_station.log();
  }

  s_x_display m_x;
  s_demo_station m_station;
};

// The trawl sonar (serial 1002) goes; a trawl sonar of serial 1099 comes up
// at its port. It is refused with the notice and never pinged, however long
// the operator's pinging is on; the right one back ends the refusal and its
// notice within the recovery's pace, and it pings again without a hand on
// the display.
TEST_F(transceiver_identity,
       another_transceiver_at_a_lost_ones_address_is_refused_until_the_right_one_is_back) {
  const fs::path sounder = journal("sounder"), trawl = journal("trawl"), other = journal("other"),
                 back = journal("trawl-back");
  ASSERT_TRUE(m_station.start_transceiver_at(1, "sounder", 1001, {"--journal", sounder.string()}));
  ASSERT_TRUE(m_station.start_transceiver_at(2, "trawl", 1002, {"--journal", trawl.string()}));
  const Window window = start_display();
  ASSERT_NE(window, 0u) << m_station.log();
  const s_demo::s_operator_hand hand(m_x, window);
  EXPECT_TRUE(hand.ping());
  ASSERT_TRUE(pinged(trawl, 3)) << m_station.log();

  m_station.stop_simulator(1);
  ASSERT_TRUE(m_station.start_transceiver_at(2, "trawl", 1099, {"--journal", other.string()}));
  const std::wstring refused = L"Transceiver KTRB2 is not used:\n"
                               L"the one at 127.0.0.1 answers with serial number 1099, not 1002.\n"
                               L"Nothing of it is drawn until the configured one answers.";
  s_notice_on_screen notice;
  EXPECT_TRUE(notice.shows(hand, refused, 60000)) << m_station.log();
  // The sounder pings on meanwhile: thirty of its pings are time enough for
  // the other one to have been told to ping.
  const size_t sounder_pings = pings(sounder);
  ASSERT_TRUE(pinged(sounder, sounder_pings + 30)) << m_station.log();
  EXPECT_EQ(pings(other), 0u) << "the other transceiver was pinged\n" << m_station.log();

  m_station.stop_simulator(2);
  ASSERT_TRUE(m_station.start_transceiver_at(2, "trawl", 1002, {"--journal", back.string()}));
  EXPECT_TRUE(pinged(back, 3, 30000)) << "the right one is not driven again\n" << m_station.log();
  EXPECT_TRUE(s_demo_station::wait_until([&] { return !notice.shows(hand, refused, 1); }, 30000))
      << "the refusal's notice stays";
  EXPECT_TRUE(m_station.log_says("Echo frames from 'KTRB2' again after", 30000)) << m_station.log();
  close(hand);
}

// The trawl sonar's answers reach the display through a proxy. It dies, and
// at that moment the proxy starts sending its last frames again from its
// address, in turn at its ping pace, with no silence before them, as a box
// on the LAN replaying it would. They are no lines: the device finds the
// transceiver silent within its limit, the display tells it lost, and
// nothing of it is drawn however long the repeats go on; the sounder pings
// on.
TEST_F(transceiver_identity, a_dead_transceivers_last_frames_repeated_from_its_address_are_no_lines) {
  const fs::path file = m_station.bin() / "configuration.xml";
  std::string text = s_demo_station::text_of(file);
  const uint16_t answers = uint16_t(m_station.port() + 3), display = uint16_t(m_station.port() + 11);
  const std::string listen = "port_listen:" + std::to_string(answers) + ";";
  const size_t at = text.find(listen);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, listen.size(), "port_listen:" + std::to_string(display) + ";");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  s_repeating_proxy proxy(answers, display);
  ASSERT_TRUE(proxy.bound());

  ASSERT_TRUE(m_station.start_transceiver_at(1, "sounder", 1001));
  ASSERT_TRUE(m_station.start_transceiver_at(2, "trawl", 1002));
  const Window window = start_display();
  ASSERT_NE(window, 0u) << m_station.log();
  const s_demo::s_operator_hand hand(m_x, window);
  EXPECT_TRUE(hand.ping());
  // Its lines counted at a liveness check (a debug line of the log).
  const auto counted = [&] {
    const std::string log = m_station.log(), check = "sn:'1002' cnt:'";
    for (size_t at = log.find(check); at != std::string::npos; at = log.find(check, at + 1))
      if (log.compare(at + check.size(), 2, "0'") != 0)
        return true;
    return false;
  };
  ASSERT_TRUE(s_demo_station::wait_until(counted, 60000)) << m_station.log();
  ASSERT_GE(proxy.frames(), 10u);

  proxy.repeat(std::chrono::milliseconds(200));
  m_station.stop_simulator(1);
  const size_t died = m_station.log().size();
  const auto since_death = [&] { return m_station.log().substr(died); };
  const auto says = [&](const std::string& line) { return since_death().find(line) != std::string::npos; };
  // Silence of its limit (3 s here) and, at the display, one liveness check
  // without a line (5 s), on a loaded machine.
  EXPECT_TRUE(s_demo_station::wait_until([&] { return says("No echo frames from 'KTRB2' for"); }, 20000))
      << "the repeated frames pass for the transceiver's\n"
      << since_death();
  const std::string lost = "Transceiver 'KTRB2' (sn 1002) is lost: no echo lines since the last check";
  ASSERT_TRUE(s_demo_station::wait_until([&] { return says(lost); }, 20000))
      << "the repeated frames are drawn\n"
      << since_death();
  // Fifty more repeats (ten seconds of its pings): still nothing of it.
  const size_t repeated = proxy.repeated();
  ASSERT_TRUE(s_demo_station::wait_until([&] { return proxy.repeated() >= repeated + 50; }, 60000));
  const std::string after = since_death();
  EXPECT_EQ(after.find("Transceiver 'KTRB2' (sn 1002) is back"), std::string::npos) << after;
  EXPECT_EQ(after.find("Echo frames from 'KTRB2' again"), std::string::npos) << after;
  EXPECT_EQ(after.find("Transceiver 'KTRB1' (sn 1001) is lost"), std::string::npos) << after;
  close(hand);
}

// Both transceivers' devices configured at the sounder's address and port:
// the start notice names them, the trawl sonar's device has no link and
// sends nothing (the sounder would answer it as another and be refused),
// and the sounder pings as ever.
TEST_F(transceiver_identity,
       two_transceivers_configured_at_one_address_are_named_and_the_second_sends_nothing) {
  const fs::path file = m_station.bin() / "configuration.xml";
  std::string text = s_demo_station::text_of(file);
  const auto attributes = [&](const std::string& id) {
    const size_t from = text.find("<link id=\"" + id + "\" ");
    EXPECT_NE(from, std::string::npos) << text;
    const size_t start = from + id.size() + 12, end = text.find("/>", start);
    return std::pair{start, text.substr(start, end - start)};
  };
  const std::string first = attributes("KTRB1_LAN").second;
  const auto [at, second] = attributes("KTRB2_LAN");
  text.replace(at, second.size(), first);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  const size_t listen_at = first.find("port_listen:") + 12;
  const std::string listen = first.substr(listen_at, first.find(';', listen_at) - listen_at);

  const fs::path ship = journal("ship");
  ASSERT_TRUE(m_station.start_simulator({"--journal", ship.string()}));
  const Window window = start_display();
  ASSERT_NE(window, 0u) << m_station.log();
  const s_demo::s_operator_hand hand(m_x, window);
  s_notice_on_screen notice;
  EXPECT_TRUE(
      notice.shows(hand,
                   L"Transceiver KTRB2 is not used: it is configured where KTRB1 is (every sender on port " +
                       s_platform::from_utf8(listen) +
                       L").\nNothing would reach its link 'KTRB2_LAN', and it would send to the other one.",
                   60000))
      << m_station.log();
  EXPECT_TRUE(hand.ping());
  const auto pings_of = [&](const std::string& device) {
    const std::string said = s_demo_station::text_of(ship);
    size_t n = 0;
    for (size_t at = said.find(device + " "); at != std::string::npos; at = said.find(device + " ", at + 1))
      n += said.compare(at + device.size(), 8, " bottom ") == 0;
    return n;
  };
  ASSERT_TRUE(s_demo_station::wait_until([&] { return pings_of("KTRB1") >= 30; }, 60000))
      << s_demo_station::text_of(ship) << m_station.log();
  EXPECT_EQ(pings_of("KTRB2"), 0u) << "the trawl sonar was driven";
  const std::string log = m_station.log();
  EXPECT_EQ(log.find("Error: 162"), std::string::npos) << "the second device asked the sounder\n" << log;
  EXPECT_EQ(log.find("Error: 163"), std::string::npos) << log;
  EXPECT_NE(log.find("Link 'KTRB2_LAN' is not used: link 'KTRB1_LAN' already receives from"),
            std::string::npos)
      << log;
  close(hand);
}

} // namespace
