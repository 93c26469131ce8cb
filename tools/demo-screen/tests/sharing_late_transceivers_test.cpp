// A ship's station forced to serve, started while its transceivers are off
// and another forced station serves, on a LAN of real stations each on a host
// of its own of tools/netns-run --lan: it is that station's client until its
// own transceivers power on, then serves and draws its own; the other
// station's client keeps the server it has.
#include <gmock/gmock.h>

#include "tools/demo-screen/tests/sharing_lan_station.h"

using namespace s_core;
using namespace s_core::s_test;
using e_role = s_sharing_lan_station::e_role;

namespace {

// A station's role settles within a few of its 6-second checks, on a loaded
// machine later still.
constexpr int late_role_ms = 90000;

std::string client_of_text(const std::string& address) {
  return "Network sharing: connected to the server " + address + " port";
}

class sharing_late_transceivers : public testing::Test {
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

TEST_F(sharing_late_transceivers, the_ships_station_serves_its_own_once_they_power_on) {
  // The mate's window lies under the other station's.
  s_sharing_lan_station mate("mate", m_hosts[2], e_role::client, under_upper_half);
  s_sharing_lan_station other("other", m_hosts[0], e_role::forced_server, upper_half);
  s_sharing_lan_station ship("ship", m_hosts[1], e_role::forced_server, lower_half);
  ASSERT_TRUE(mate.ready() && other.ready() && ship.ready());

  ASSERT_TRUE(other.start(m_x, true)) << other.log();
  ASSERT_TRUE(other.serves_and_pings(late_role_ms)) << other.log();
  ASSERT_TRUE(mate.start(m_x, false)) << mate.log();
  ASSERT_TRUE(mate.says(client_of_text(other.address()), late_role_ms)) << mate.log();
  ASSERT_TRUE(ship.start(m_x, false)) << ship.log();
  ASSERT_TRUE(ship.says(client_of_text(other.address()), late_role_ms)) << "the ship's station is no client\n"
                                                                 << ship.log();

  // Its transceivers power on: they answer the connect frames the ship's
  // station keeps sending, and it takes the role.
  {
    const s_on_host on(m_hosts[1]);
    ASSERT_TRUE(on.entered());
    ASSERT_TRUE(ship.station().start_simulator()) << ship.log();
  }
  ASSERT_TRUE(ship.serves_and_pings(late_role_ms)) << "the ship's station stays a client\n" << ship.log();
  EXPECT_TRUE(ship.draws_lines()) << ship.log();
  EXPECT_TRUE(other.draws_lines()) << other.log();
  EXPECT_THAT(mate.log(), testing::Not(testing::HasSubstr(client_of_text(ship.address()))));
}
