// The port monitor on a serial link over a pseudo-terminal: sentences shown
// with and without time stamps, logged, cut over receptions, an over-long
// line survived, a full list started again, and closing while data flows.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <regex>
#include <thread>

#include "links/comwire/s_comwire.h"
#include "platform/utf16.h"
#include "rigtune/pages/port_monitor.h"
#include "rigtune/tests/pages/page_fixture.h"
#include "tests/support/fake_serial_system.h"
#include "tests/support/one_link_hub.h"
#include "tests/support/poll_until.h"
#include "tests/support/pty_pair.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;

namespace {

using dialog = s_port_monitor_dialog;

std::vector<unsigned char> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// An NMEA device on port GPS, which a serial link over a pseudo-terminal
// carries.
class port_monitor : public page_fixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_pty.ok());
    m_system.map(L"3", m_pty.path());
    const s_link_entry entry{L"GPS", L"3", L"speed:4800;"};
    m_link->configure(&entry);
    ASSERT_TRUE(start(R"(<configuration><devices><device_group module="devices/nmea.dev">
      <device id="DEV3"><link id="GPS"/></device></device_group></devices></configuration>)"))
        << m_log.text();
    // The core has no link GPS; the monitor takes it from this controller.
    m_monitor = std::make_unique<dialog>(*m_core, m_hub, L"GPS");
    m_monitor->feed().set_log_file(m_folder.path("nmea_log.txt").string());
  }
  void TearDown() override {
    if (m_monitor)
      m_monitor->on_close();
    m_monitor.reset();
    m_link->release();
    page_fixture::TearDown();
  }

  std::vector<std::wstring>& lines() { return (*m_view)[dialog::id_lines].items; }
  // Waits until the list holds `count` lines.
  bool wait_lines(size_t count) {
    return poll_until([&] {
      m_view->run_posted();
      return lines().size() >= count;
    });
  }

  s_pty_pair m_pty;
  s_fake_serial_system m_system;
  s_io::s_comwire* m_link = new s_io::s_comwire(nullptr, m_system);
  s_one_link_hub m_hub{L"GPS", m_link};
  std::unique_ptr<dialog> m_monitor;
};

TEST_F(port_monitor, shows_sentences_as_they_complete) {
  s_fake_view& view = open(*m_monitor);
  EXPECT_THAT(view[dialog::id_port].items, ElementsAre(L"GPS"));
  view.tick(dialog::id_start, true);
  ASSERT_TRUE(m_monitor->started());
  ASSERT_TRUE(poll_until([&] { return m_link->is_open(); }));
  // Noise before the '$' is not shown; a sentence split over two writes is
  // shown once, when its line feed arrives.
  m_pty.send(bytes("noise$GPGGA,1*00\r\n$GPRMC,"));
  ASSERT_TRUE(wait_lines(1));
  m_pty.send(bytes("2*00\r\n"));
  ASSERT_TRUE(wait_lines(2));
  EXPECT_THAT(lines(), ElementsAre(L"$GPGGA,1*00", L"$GPRMC,2*00"));
  EXPECT_EQ(view[dialog::id_lines].selection, 1);

  // A line far longer than a sentence may be is dropped and counted; the
  // monitor goes on.
  m_pty.send(bytes("$GPXXX," + std::string(5000, 'A') + "\r\n$GPZDA,3*00\r\n"));
  ASSERT_TRUE(wait_lines(3)) << m_log.text();
  EXPECT_EQ(lines().back(), L"$GPZDA,3*00");
  EXPECT_GE(m_monitor->feed().dropped_long(), 1u);

  view.click(dialog::id_clear);
  EXPECT_TRUE(lines().empty());
  view.tick(dialog::id_start, false);
  EXPECT_FALSE(m_monitor->started());
  EXPECT_FALSE(m_link->is_open());
  EXPECT_THAT(m_log.text(), testing::HasSubstr("sentences longer than 1024 bytes were not shown"));
}

// Time stamps are the local time to the millisecond; the log file holds the
// same lines with the sentences' own line ends.
TEST_F(port_monitor, show_time_and_log) {
  s_fake_view& view = open(*m_monitor);
  view.tick(dialog::id_show_time, true);
  view.tick(dialog::id_log, true);
  view.tick(dialog::id_start, true);
  ASSERT_TRUE(poll_until([&] { return m_link->is_open(); }));
  m_pty.send(bytes("$GPGGA,1*00\r\n$GPVTG,2*00\n"));
  ASSERT_TRUE(wait_lines(2));
  const std::wregex stamped(LR"(\d\d:\d\d:\d\d:\d\d\d \$GP(GGA,1|VTG,2)\*00)");
  for (const std::wstring& line : lines())
    EXPECT_TRUE(std::regex_match(line, stamped)) << s_platform::to_utf8(line);
  view.tick(dialog::id_start, false);
  std::ifstream log(m_folder.path("nmea_log.txt"), std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(logged, s_platform::to_utf8(lines()[0]) + "\r\n" + s_platform::to_utf8(lines()[1]) + "\n");
}

TEST(monitor_feed, the_time_prefix_is_hours_to_milliseconds) {
  const auto at = std::chrono::system_clock::from_time_t(1700000000) + std::chrono::milliseconds(7);
  s_monitor_feed feed([] {}, [&] { return at; });
  feed.set_show_time(true);
  const std::string sentence = "$GPZDA,1*00\r\n";
  feed.receive(reinterpret_cast<const uint8_t*>(sentence.data()), sentence.size());
  std::time_t seconds = 1700000000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%02d:%02d:%02d:007 $GPZDA,1*00", local.tm_hour, local.tm_min,
                local.tm_sec);
  EXPECT_THAT(feed.take_lines(), ElementsAre(s_platform::from_utf8(expected)));
}

// Lines the list has not taken yet are bounded: the rest are counted.
TEST(monitor_feed, waiting_lines_are_bounded) {
  int wakes = 0;
  s_monitor_feed feed([&] { ++wakes; });
  std::string burst;
  for (size_t i = 0; i < s_monitor_feed::max_pending + 10; ++i)
    burst += "$GPGGA," + std::to_string(i) + "*00\r\n";
  feed.receive(reinterpret_cast<const uint8_t*>(burst.data()), burst.size());
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(feed.take_lines().size(), s_monitor_feed::max_pending);
  EXPECT_EQ(feed.dropped_full(), 10u);
}

TEST_F(port_monitor, a_full_list_starts_again) {
  s_fake_view& view = open(*m_monitor);
  view.tick(dialog::id_start, true);
  ASSERT_TRUE(poll_until([&] { return m_link->is_open(); }));
  std::string many;
  for (int i = 0; i < 101; ++i)
    many += "$GPGGA," + std::to_string(i) + "*00\r\n";
  m_pty.send(bytes(many));
  ASSERT_TRUE(wait_lines(101));
  m_pty.send(bytes("$GPRMC,next*00\r\n"));
  ASSERT_TRUE(poll_until([&] {
    view.run_posted();
    return lines().size() == 1;
  }));
  EXPECT_THAT(lines(), ElementsAre(L"$GPRMC,next*00"));
}

// Closing while sentences pour in neither waits for the list nor leaves the
// port open.
TEST_F(port_monitor, closes_while_data_flows) {
  s_fake_view& view = open(*m_monitor);
  view.tick(dialog::id_start, true);
  ASSERT_TRUE(poll_until([&] { return m_link->is_open(); }));
  std::atomic<bool> stop{false};
  // Non-blocking: once the port is closed nobody reads the far end.
  ::fcntl(m_pty.master(), F_SETFL, ::fcntl(m_pty.master(), F_GETFL) | O_NONBLOCK);
  std::thread talker([&] {
    const std::string sentence = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    while (!stop)
      if (::write(m_pty.master(), sentence.data(), sentence.size()) < 0)
        std::this_thread::yield();
  });
  ASSERT_TRUE(poll_until([&] { return view.posted_count() > 0; }));
  m_monitor->on_close();
  EXPECT_FALSE(m_monitor->started());
  EXPECT_FALSE(m_link->is_open());
  stop = true;
  talker.join();
  view.run_posted(); // the list goes with the dialog; nothing left to show
  m_monitor.reset();
}

TEST_F(port_monitor, a_port_that_cannot_open_leaves_it_stopped) {
  m_system.map(L"3", "/nonexistent/tty");
  s_fake_view& view = open(*m_monitor);
  view.tick(dialog::id_start, true);
  EXPECT_FALSE(m_monitor->started());
  EXPECT_FALSE(view[dialog::id_start].checked);
}

} // namespace
