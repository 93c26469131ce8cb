// A client whose server goes (killed, as on a power cut), on a LAN of real
// stations each on a host of its own of tools/netns-run --lan: every value
// that came through the server is drawn lost, the trawl's depth and
// temperature as the ship's data, not its last values as current ones.
#include <gmock/gmock.h>

#include "tools/demo-screen/tests/sharing_lan_station.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// Until the client shows the server's lines and values.
constexpr int served_ms = 90000;
// A killed server's connection closes at once: its client greys what came
// through it then, not at the liveness checks of its transceivers' lines
// (every 10 s) that would find them stopped too.
constexpr int server_loss_ms = 8000;

constexpr auto served_values = {s_strip_values::position_value,    s_strip_values::speed_value,
                                s_strip_values::heading_value,     s_strip_values::water_value,
                                s_strip_values::trawl_depth_value, s_strip_values::trawl_temperature_value};

} // namespace

TEST(sharing_loss, a_client_whose_server_goes_draws_the_trawls_values_lost_with_the_ships) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
  ASSERT_TRUE(inside_private_lan()) << "runs only inside tools/netns-run --lan (ctest does that)";
  const std::vector<s_lan_host> hosts = lan_hosts();
  ASSERT_GE(hosts.size(), 4u);
  s_x_display x;
  ASSERT_TRUE(x.is_open()) << "no X display";
  // The mate's window on the whole screen shows every data panel; the
  // ship's lies under it.
  s_sharing_lan_station ship("ship", hosts[0], s_sharing_lan_station::e_role::forced_server,
                             under_upper_half);
  s_sharing_lan_station mate("mate", hosts[1], s_sharing_lan_station::e_role::client, {0, 0, 1280, 1024});
  ASSERT_TRUE(ship.ready() && mate.ready());
  ASSERT_TRUE(ship.start(x, true)) << ship.log();
  ASSERT_TRUE(ship.serves_and_pings(served_ms)) << ship.log();
  ASSERT_TRUE(mate.start(x, false)) << mate.log();
  ASSERT_TRUE(mate.draws_lines(served_ms)) << mate.log();
  const auto all = [&](s_screen_reading::e_value look) {
    return std::all_of(served_values.begin(), served_values.end(),
                       [&](const s_screen_rect& v) { return mate.value(x, v) == look; });
  };
  ASSERT_TRUE(screen_until([&] { return all(s_screen_reading::e_value::live); }, served_ms)) << mate.log();

  ship.station().kill_display();
  EXPECT_TRUE(screen_until([&] { return all(s_screen_reading::e_value::lost); }, server_loss_ms))
      << mate.log();
}
