// Who serves on a LAN of real stations, each on a host of its own of
// tools/netns-run --lan: a station forced to serve whose own transceivers
// answer serves and draws them whatever else serves on the LAN, and says
// over its echograms that another server is heard; a client follows a
// server that sends it echo lines and names it. With KVR_NOTICE_PICTURES set
// to a folder, the ship's station's screen with that notice is saved there
// as sharing-other-server.png.
#include <gmock/gmock.h>

#include "tools/demo-screen/tests/notice_on_screen.h"
#include "tools/demo-screen/tests/sharing_lan_station.h"

using namespace s_core;
using namespace s_core::s_test;
using e_role = s_sharing_lan_station::e_role;

namespace {

// A station's role settles within a few of its 6-second checks, on a loaded
// machine later still.
constexpr int role_ms = 90000;

std::wstring other_server_notice(const std::string& address) {
  return L"Another sharing server is heard at " + std::wstring(address.begin(), address.end()) +
         L".\nThis station keeps serving its own transceivers; client stations may follow the other server.";
}

std::string connected_to(const std::string& address) {
  return "Network sharing: connected to the server " + address + " port";
}

// A laptop forced to serve, its window under the ship's station's, also
// forced to serve, and the mate's client station.
struct s_laptop_ship_mate {
  explicit s_laptop_ship_mate(const std::vector<s_lan_host>& hosts)
      : laptop("laptop", hosts[0], e_role::forced_server, under_upper_half),
        ship("ship", hosts[1], e_role::forced_server, upper_half),
        mate("mate", hosts[2], e_role::client, lower_half) {}
  s_sharing_lan_station laptop, ship, mate;
};

class sharing_roles : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(inside_private_lan()) << "runs only inside tools/netns-run --lan (ctest does that)";
    m_hosts = lan_hosts();
    ASSERT_GE(m_hosts.size(), 4u);
    ASSERT_TRUE(m_x.is_open()) << "no X display";
  }

  std::vector<s_lan_host> m_hosts;
  s_x_display m_x;
};

} // namespace

// A laptop forced to serve, with no transceiver that answers, serves first,
// and the mate's client takes it, the only server there is; the ship's
// station forced to serve comes after them: it keeps its own transceivers,
// pings and draws them, says the laptop is heard, and the mate leaves the
// laptop, which sends it no line, for the ship.
TEST_F(sharing_roles, the_ships_station_serves_its_own_beside_a_laptop_that_serves_nothing) {
  s_laptop_ship_mate lan(m_hosts);
  s_sharing_lan_station &laptop = lan.laptop, &ship = lan.ship, &mate = lan.mate;
  ASSERT_TRUE(laptop.ready() && ship.ready() && mate.ready());

  ASSERT_TRUE(laptop.start(m_x, false)) << laptop.log();
  ASSERT_TRUE(laptop.says("This station is the sharing server", role_ms)) << laptop.log();
  ASSERT_TRUE(mate.start(m_x, false)) << mate.log();
  ASSERT_TRUE(mate.says(connected_to(laptop.address()), role_ms)) << mate.log();
  ASSERT_TRUE(ship.start(m_x, true)) << ship.log();
  ASSERT_TRUE(ship.says("This station is the sharing server", role_ms)) << ship.log();
  s_notice_on_screen notice;
  EXPECT_TRUE(notice.shows(ship.hand(), other_server_notice(laptop.address()), role_ms)) << ship.log();
  if (const char* folder = std::getenv("KVR_NOTICE_PICTURES")) {
    std::string error;
    EXPECT_TRUE(ship.hand().save(std::string(folder) + "/sharing-other-server.png", error)) << error;
  }
  ASSERT_TRUE(ship.serves_and_pings(role_ms)) << "the ping refused\n" << ship.log();
  EXPECT_TRUE(ship.draws_lines()) << ship.log();

  EXPECT_TRUE(mate.says(connected_to(ship.address()), role_ms)) << mate.log();
  EXPECT_TRUE(mate.draws_lines(role_ms)) << mate.log();
  EXPECT_THAT(ship.log(), testing::Not(testing::HasSubstr("Connected to a sharing server")));
}

// Two stations forced to serve, each with transceivers of its own: the
// second, started while the first serves a client, serves and draws its own
// as the first does; the client keeps the server it has and names it.
TEST_F(sharing_roles, two_forced_stations_each_draw_their_own_and_the_client_keeps_its_server) {
  // The client's window lies under the first station's.
  s_sharing_lan_station mate("mate", m_hosts[2], e_role::client, under_upper_half);
  s_sharing_lan_station first("first", m_hosts[0], e_role::forced_server, upper_half);
  s_sharing_lan_station second("second", m_hosts[1], e_role::forced_server, lower_half);
  ASSERT_TRUE(mate.ready() && first.ready() && second.ready());

  ASSERT_TRUE(mate.start(m_x, false)) << mate.log();
  ASSERT_TRUE(first.start(m_x, true)) << first.log();
  ASSERT_TRUE(first.serves_and_pings(role_ms)) << first.log();
  EXPECT_TRUE(first.draws_lines()) << first.log();
  ASSERT_TRUE(mate.says(connected_to(first.address()), role_ms)) << mate.log();
  EXPECT_TRUE(mate.says("Connected to a sharing server", role_ms)) << mate.log();

  ASSERT_TRUE(second.start(m_x, true)) << second.log();
  ASSERT_TRUE(second.says("This station is the sharing server", role_ms)) << second.log();
  s_notice_on_screen notice;
  EXPECT_TRUE(notice.shows(second.hand(), other_server_notice(first.address()), role_ms)) << second.log();
  ASSERT_TRUE(second.serves_and_pings(role_ms)) << "the ping refused\n" << second.log();
  // The client hears the second announce; by the time the second's lines
  // fill its screen, it has heard it for several checks, and still names
  // the first.
  EXPECT_TRUE(mate.says("Network sharing: " + second.address() + " announces a server as well", role_ms))
      << mate.log();
  EXPECT_TRUE(second.draws_lines()) << second.log();
  EXPECT_TRUE(first.draws_lines()) << first.log();
  EXPECT_THAT(mate.log(), testing::Not(testing::HasSubstr(connected_to(second.address()))));
  EXPECT_THAT(second.log(), testing::Not(testing::HasSubstr("Connected to a sharing server")));
}

// The ship's ping is off a while beside a laptop that announces and serves
// no line: the mate keeps the ship (it says its transceivers are lost, but
// gives the ship up for nobody that sends none), and draws the ship's lines
// again once the ping is on, on the same connection.
TEST_F(sharing_roles, the_mate_keeps_the_ship_through_its_ping_off_beside_a_laptop_that_announces) {
  s_laptop_ship_mate lan(m_hosts);
  s_sharing_lan_station &laptop = lan.laptop, &ship = lan.ship, &mate = lan.mate;
  ASSERT_TRUE(laptop.ready() && ship.ready() && mate.ready());

  ASSERT_TRUE(laptop.start(m_x, false)) << laptop.log();
  ASSERT_TRUE(laptop.says("This station is the sharing server", role_ms)) << laptop.log();
  ASSERT_TRUE(ship.start(m_x, true)) << ship.log();
  ASSERT_TRUE(ship.serves_and_pings(role_ms)) << "the ping refused\n" << ship.log();
  ASSERT_TRUE(mate.start(m_x, false)) << mate.log();
  ASSERT_TRUE(mate.says(connected_to(ship.address()), role_ms)) << mate.log();
  ASSERT_TRUE(mate.draws_lines(role_ms)) << mate.log();
  // How often the mate's log says `line`.
  const auto count = [&](const std::string& line) {
    const std::string log = mate.log();
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
      ++n;
    return n;
  };
  const std::string lost = "is lost: the sharing server's echo lines have stopped", back = ") is back",
                    dropped = "is lost: the connection to the sharing server";
  const size_t connections = count(connected_to(ship.address())), losses = count(lost), backs = count(back),
               drops = count(dropped);

  ASSERT_TRUE(ship.hand().ping()) << "the ping stayed on\n" << ship.log();
  ASSERT_TRUE(poll_until([&] { return count(lost) > losses; }, role_ms)) << mate.log();
  // A mate that gives up a server without lines for the laptop does so 6 s
  // after the last line: it is given the time of three of its checks.
  EXPECT_FALSE(mate.says("the server " + ship.address() + " has sent no echo line", 20000)) << mate.log();
  ASSERT_TRUE(ship.hand().ping()) << "the ping stayed off\n" << ship.log();
  EXPECT_TRUE(mate.draws_lines(role_ms)) << mate.log();
  EXPECT_TRUE(poll_until([&] { return count(back) > backs; }, role_ms)) << mate.log();
  EXPECT_EQ(count(connected_to(ship.address())), connections) << mate.log();
  EXPECT_EQ(count(dropped), drops) << mate.log();
}

// A ship's station forced to serve, started while its transceivers are off
// and another forced station serves: it is that station's client until its
// own transceivers power on, then serves and draws its own; the other
// station's client keeps the server it has.
TEST_F(sharing_roles, the_ships_station_serves_its_own_once_they_power_on) {
  // The mate's window lies under the other station's.
  s_sharing_lan_station mate("mate", m_hosts[2], e_role::client, under_upper_half);
  s_sharing_lan_station other("other", m_hosts[0], e_role::forced_server, upper_half);
  s_sharing_lan_station ship("ship", m_hosts[1], e_role::forced_server, lower_half);
  ASSERT_TRUE(mate.ready() && other.ready() && ship.ready());

  ASSERT_TRUE(other.start(m_x, true)) << other.log();
  ASSERT_TRUE(other.serves_and_pings(role_ms)) << other.log();
  ASSERT_TRUE(mate.start(m_x, false)) << mate.log();
  ASSERT_TRUE(mate.says(connected_to(other.address()), role_ms)) << mate.log();
  ASSERT_TRUE(ship.start(m_x, false)) << ship.log();
  ASSERT_TRUE(ship.says(connected_to(other.address()), role_ms)) << "the ship's station is no client\n"
                                                                 << ship.log();

  // Its transceivers power on: they answer the connect frames the ship's
  // station keeps sending, and it takes the role.
  {
    const s_on_host on(m_hosts[1]);
    ASSERT_TRUE(on.entered());
    ASSERT_TRUE(ship.station().start_simulator()) << ship.log();
  }
  ASSERT_TRUE(ship.serves_and_pings(role_ms)) << "the ship's station stays a client\n" << ship.log();
  EXPECT_TRUE(ship.draws_lines()) << ship.log();
  EXPECT_TRUE(other.draws_lines()) << other.log();
  EXPECT_THAT(mate.log(), testing::Not(testing::HasSubstr(connected_to(ship.address()))));
}
