// Values from outside the program, in the real program on the simulated
// vessel (loopback, in the suite's own network namespace): an officer's
// hand-edited profile, and a stranger on the ship's LAN sending ship data
// from his own address to the NMEA port, whose link takes anyone (sender
// filter 0). Read off the screen, the log and what a chart plotter gets.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "hosts/kvr-700/tests/sim_station.h"
#include "tests/support/nmea_sentence.h"
#include "tests/support/udp_listener.h"

using namespace s_core;
using namespace s_core::s_test;
using std::chrono::milliseconds;
using testing::HasSubstr;

namespace {

constexpr uint16_t ship_data_port = 40600; // the ship data's
constexpr uint16_t chart_plotter_port = 40650;

// The first echogram panel's alarm banner is up: its red fills the banner.
bool banner_shown(const s_screen_reading& screen) {
  const auto red = screen.count(s_screen_reading::banner,
                                [](int r, int g, int b) { return r > 200 && g < 110 && b < 110; });
  return red.second > 0 && red.first * 10 >= red.second * 4;
}

// Whether `condition` holds at every look over `ms`.
template <class P> bool holds_for(P condition, int ms) {
  const auto until = std::chrono::steady_clock::now() + milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (!condition())
      return false;
    std::this_thread::sleep_for(milliseconds(100));
  }
  return true;
}

class outside_values : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
    ASSERT_TRUE(m_vessel.start_transceiver(0));
    m_vessel.start_ship_data();
  }

  s_x_display m_x;
  s_sim_vessel m_vessel{{s_sim::e_sim_kind::sounder}, 40500, ship_data_port};
  std::unique_ptr<s_sim_station> m_station;
};

} // namespace

// The officer set the danger depth to -5 and the depth alarm to the largest
// number in the profile file by hand. With the bottom at 35 to 70 m no
// banner may come up: the profile's values fall back to their defaults, and
// the log says which.
TEST_F(outside_values, a_hand_edited_alarm_depth_raises_no_false_banner) {
  m_station = std::make_unique<s_sim_station>(
      "", station_configuration(m_vessel), s_screen_rect{0, 0, 1280, 1024}, [](s_profile_settings& p) {
        for (s_channel_profile* c : {&p.sounders[0].hf, &p.sounders[0].lf}) {
          c->danger_depth_alarm = -5;
          c->depth_alarm = 2147483647;
        }
      });
  ASSERT_TRUE(m_station->start(m_x, 150)) << m_station->log();
  m_station->click(m_x, s_demo::ping_button);
  const auto screen = [&] { return m_station->screen(m_x); };
  ASSERT_TRUE(screen_until([&] { return screen().depth_shown(); }, transceiver_loss_ms)) << m_station->log();
  EXPECT_TRUE(holds_for([&] { return !banner_shown(screen()); }, 6000))
      << "a banner over a bottom at 35-70 m";
  m_station->picture(m_x, "hand-edited-alarm.png");
  EXPECT_THAT(m_station->log(),
              HasSubstr("Profile value out of range: sounder 1 HF danger depth alarm = -5, default 10 used"));
  EXPECT_THAT(
      m_station->log(),
      HasSubstr("Profile value out of range: sounder 1 HF depth alarm = 2147483647, default 10 used"));
}

// The NMEA link takes any sender (filter 0) and relays RMC to the plotter.
// A stranger's position from 127.0.0.2 reaches neither the ship's data nor
// the plotter; the log says what was dropped. The vessel's own goes on.
TEST_F(outside_values, a_strangers_ship_data_on_a_link_that_takes_anyone_is_dropped_and_said) {
  s_udp_listener plotter{chart_plotter_port};
  // The NMEA link's filter 0: it takes any sender.
  std::string links = nmea_link_sending(m_vessel.links(), chart_plotter_port);
  const std::string nmea_link = "<link id=\"NMEA_LAN\" port=\"";
  const size_t filter_at = links.find(nmea_link) + nmea_link.size();
  links.replace(filter_at, links.find('"', filter_at) - filter_at, "0");
  const std::string devices = nmea_device_writing(m_vessel.devices(), "<RMC/><DBT/>");
  m_station = std::make_unique<s_sim_station>(
      "", "  <links>\n" + links + "  </links>\n  <devices>\n" + devices + "  </devices>\n",
      s_screen_rect{0, 0, 1280, 1024});
  ASSERT_TRUE(m_station->start(m_x, 150)) << m_station->log();

  // The stranger, from an address of his own.
  const int stranger = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(stranger, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = inet_addr("127.0.0.2");
  ASSERT_EQ(::bind(stranger, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(ship_data_port);
  to.sin_addr.s_addr = inet_addr("127.0.0.1");
  const std::string forged = nmea_sentence("GPRMC,120000,A,0130.00,S,03000.00,E,9.9,99.9,010199,,") +
                             nmea_sentence("IIDBT,,f,3.3,M,,F");
  const auto start = s_udp_listener::t_clock::now();
  const bool vessel_relayed = poll_until(
      [&] {
        ::sendto(stranger, forged.data(), forged.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
        for (const auto& d : plotter.received())
          if (d.at >= start && d.bytes.find("$GPRMC") == 0)
            return true;
        return false;
      },
      action_ms);
  // The stranger goes on until the vessel's RMC of a second after his last
  // datagram has reached the plotter: what he sent has been taken in by then.
  for (int i = 0; i < 5; ++i) {
    const auto sent = s_udp_listener::t_clock::now();
    ::sendto(stranger, forged.data(), forged.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    EXPECT_TRUE(poll_until(
        [&] {
          for (const auto& d : plotter.received())
            if (d.at > sent && d.bytes.find("$GPRMC") == 0 && d.bytes.find("03000.00") == std::string::npos)
              return true;
          return false;
        },
        action_ms))
        << "no RMC of the vessel after the stranger's datagram " << i;
  }
  ::close(stranger);
  EXPECT_TRUE(vessel_relayed) << "the vessel's own RMC reached the plotter\n" << m_station->log();
  for (const auto& d : plotter.received()) {
    EXPECT_EQ(d.bytes.find("03000.00"), std::string::npos) << "the stranger's position went on: " << d.bytes;
    EXPECT_NE(d.bytes.rfind("$IIDBT", 0), 0u) << "the stranger's depth went on: " << d.bytes;
  }
  EXPECT_THAT(m_station->log(),
              HasSubstr("datagram from 127.0.0.2 dropped, not the sender of link 'NMEA_LAN'"));
}
