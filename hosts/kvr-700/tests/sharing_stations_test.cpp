// Two display programs sharing, as a skipper's station and a mate's: the
// server pings the simulated sounder, the client shows the server's lines
// (its own transceiver links lead nowhere; it never holds a transceiver).
// The client's panels are live while the server's lines flow, show "No conn"
// and no depth when the server's transceiver stops or the server itself
// goes, and recover when they return. Both programs and the vessel run in
// the test's private network namespace; the windows share the screen, the
// server's above the client's. With KVR_NOTICE_PICTURES set to a folder, the
// client's screens are saved there.
#include <gmock/gmock.h>

#include "hosts/kvr-700/tests/sim_station.h"

using namespace s_core;
using namespace s_core::s_test;
using testing::HasSubstr;

namespace {

// Until a client shows the server's lines: the server takes its role after
// 6 s without an announce, the client connects at the check after it heard
// one (every 6 s), and the pinging starts.
constexpr int connect_ms = 45000;

class sharing_stations : public s_sharing_pair_test {
protected:
  sharing_stations() : s_sharing_pair_test(0) {}

  // The client's first echogram shows the server's lines: no "No conn" for
  // longer than a pause between its showings, and a depth.
  bool client_live(int timeout_ms) const {
    const s_screen_reading client = m_client->screen(m_x);
    return screen_until(
        [&] {
          if (!client.depth_shown())
            return false;
          for (int i = 0; i < 30; ++i) {
            if (client.no_connection_shown())
              return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
          return client.depth_shown();
        },
        timeout_ms);
  }
  // The client's first echogram says its transceiver is lost, and shows no
  // depth.
  bool client_lost(int timeout_ms) const {
    const s_screen_reading client = m_client->screen(m_x);
    return screen_until([&] { return client.no_connection_shown() && !client.depth_shown(); }, timeout_ms);
  }
};

} // namespace

TEST_F(sharing_stations, the_client_is_live_with_the_servers_lines_and_lost_without_them) {
  EXPECT_THAT(m_client->log(), HasSubstr("| INFO  |\tWaiting for a sharing server"));
  serve(connect_ms);
  ASSERT_TRUE(client_live(connect_ms)) << logs();
  EXPECT_THAT(m_client->log(), HasSubstr("| INFO  |\tConnected to a sharing server"));
  m_client->picture(m_x, "live.png");

  // The server's transceiver stops: the client says so as the server does.
  m_vessel.stop_transceiver(0);
  EXPECT_TRUE(client_lost(transceiver_loss_ms)) << logs();
  m_client->picture(m_x, "transceiver-lost.png");
  EXPECT_THAT(m_client->log(), HasSubstr("|WARNING|\tTransceiver 'KTRB1' (sn 1001) is lost"));
  ASSERT_TRUE(m_vessel.start_transceiver(0));
  EXPECT_TRUE(client_live(connect_ms)) << logs();

  // The server goes: at once its client's panels are lost, and the log says
  // why; a server back brings them back.
  m_server->kill();
  EXPECT_TRUE(client_lost(transceiver_loss_ms)) << logs();
  m_client->picture(m_x, "server-lost.png");
  EXPECT_THAT(m_client->log(), HasSubstr("|WARNING|\tNetwork sharing: the connection to the server"));
  ASSERT_TRUE(m_server->start(m_x, 300)) << m_server->log();
  serve(connect_ms);
  EXPECT_TRUE(client_live(connect_ms)) << logs();
  m_client->picture(m_x, "server-back.png");
}
