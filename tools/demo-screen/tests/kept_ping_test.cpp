// The ping the operator presses while the ship's station waits for its
// sharing server's role, in the real program on the simulated vessel: the
// station wired to the transceivers has the role by force and a stranger on
// the LAN announces a server and refuses every connection, so the station
// waits some checks before it takes the role (tools/netns-run --lan, each
// on a host of its own). Its transceivers are switched on once it serves
// (answering ones would give it the role at once). The press is kept: the
// button stays down, and once the role is taken the transceivers ping
// without another press.
#include <gtest/gtest.h>

#include "tools/demo-screen/tests/echo_views.h"
#include "tools/demo-screen/tests/held_station.h"

using namespace s_core;
using namespace s_core::s_test;

TEST(kept_ping, a_ping_pressed_while_the_station_waits_for_the_role_starts_with_the_role) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
  ASSERT_TRUE(inside_private_lan()) << "runs only inside tools/netns-run --lan (ctest does that)";
  const std::vector<s_lan_host> hosts = lan_hosts();
  ASSERT_GE(hosts.size(), 4u);
  s_x_display x;
  ASSERT_TRUE(x.is_open()) << "no X display";
  const s_announcing_stranger stranger(hosts[3]);

  s_demo_station station;
  ASSERT_TRUE(station.installed());
  ASSERT_TRUE(give_sharing(station, true));
  {
    const s_on_host on(hosts[0]);
    ASSERT_TRUE(on.entered());
    station.start_display();
  }
  const Window window = s_demo::s_operator_hand::wait_for_window(x);
  ASSERT_NE(window, 0u) << station.log();
  const s_demo::s_operator_hand hand(x, window);

  const std::string waiting = "Waiting for a sharing server";
  const std::string serving = "This station is the sharing server";
  ASSERT_TRUE(
      s_demo_station::wait_until([&] { return station.log().find(waiting) != std::string::npos; }, 60000))
      << station.log();
  EXPECT_TRUE(hand.ping()) << "the ping button takes no press while the station waits";
  ASSERT_EQ(station.log().find(serving), std::string::npos)
      << "the role was taken before the press: the stranger held the station too briefly\n"
      << station.log();

  ASSERT_TRUE(
      s_demo_station::wait_until([&] { return station.log().find(serving) != std::string::npos; }, 90000))
      << station.log();
  {
    const s_on_host on(hosts[0]);
    ASSERT_TRUE(station.start_simulator());
  }
  EXPECT_TRUE(echo_views_shown(hand, 3)) << "the kept press pings once the role is taken\n" << station.log();
  EXPECT_TRUE(hand.close()) << "no exit confirmation";
  EXPECT_EQ(station.wait_display(60000), 0) << station.log();
}
