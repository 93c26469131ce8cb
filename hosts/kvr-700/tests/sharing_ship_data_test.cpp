// A mate's client station shows the ship's data its skipper's server shares
// (position, speed, course, water temperature): live while the server's
// connection stands, in the lost colour within the loss time once the server
// goes, never its last values as measured ones, and live again when the
// server is back. Both programs and the vessel run in the test's private
// network namespace. With KVR_NOTICE_PICTURES set to a folder, the client's
// screens are saved there.
#include <gmock/gmock.h>

#include "hosts/kvr-700/tests/sim_station.h"

using namespace s_core;
using namespace s_core::s_test;
using e_value = s_screen_reading::e_value;

namespace {

// Until a client shows the server's data: the server takes its role after
// 6 s without an announce, the client connects at the check after it heard
// one (every 6 s).
constexpr int server_found_ms = 45000;
// The longest a client takes to find its server gone, with the drawing after.
constexpr int connection_loss_ms = 25000;

constexpr auto shared_values = {s_sim_station::position_value, s_sim_station::speed_value,
                                s_sim_station::heading_value, s_sim_station::water_value};

class sharing_ship_data : public s_sharing_pair_test {
protected:
  sharing_ship_data() : s_sharing_pair_test(40600) {}

  // Every ship value of the client drawn as `look`.
  bool client_values(e_value look, int timeout_ms) const {
    return screen_until(
        [&] {
          return std::all_of(shared_values.begin(), shared_values.end(),
                             [&](const s_screen_rect& v) { return m_client->value(m_x, v) == look; });
        },
        timeout_ms);
  }
};

} // namespace

TEST_F(sharing_ship_data, the_clients_ship_data_goes_with_its_server_and_comes_back_with_it) {
  serve(server_found_ms);
  ASSERT_TRUE(client_values(e_value::live, server_found_ms)) << logs();
  m_client->picture(m_x, "ship-data-shared.png");

  m_server->kill();
  EXPECT_TRUE(client_values(e_value::lost, connection_loss_ms)) << logs();
  m_client->picture(m_x, "ship-data-server-gone.png");

  ASSERT_TRUE(m_server->start(m_x, 300)) << m_server->log();
  serve(server_found_ms);
  EXPECT_TRUE(client_values(e_value::live, server_found_ms)) << logs();
  m_client->picture(m_x, "ship-data-server-back.png");
}
