// A client station and a stranger on the LAN that announces a server too:
// whatever the stranger does, the client ends up with the real server within
// 15 s of station time, when it starts and when its server returns after a
// stop. Two sharing devices on loopback in the private network namespace;
// the test ticks them once a second, as the housekeeping thread does, and
// moves their clock (the server passes on one state request a second). The
// stranger sends from an address of no station here (a raw socket): its
// connections find nobody. Strangers that accept connections are on the LAN
// tests' hosts of their own: here every address of the machine reaches the
// server's own acceptor, which answers.
#include <gtest/gtest.h>

#include "devices/fleetcast/s_ridivi_device.h"
#include "devices/fleetcast/tests/golden_frames.h"
#include "devices/fleetcast/tests/station.h"
#include "tests/support/log_capture.h"
#include "tests/support/private_network.h"

using namespace s_core;
using namespace fleetcast_test;

namespace {

// What the stranger does besides announcing once a period.
enum class e_stranger : uint8_t {
  announcing,
  // And a server's state and frames of its own on the group every second,
  // which rank it first among the announcers a client tries; a state on the
  // group serves no client.
  sending_a_state_and_frames,
};

const char* const stranger_address = "192.0.2.9";

class stranger : public s_network_test, public testing::WithParamInterface<e_stranger> {
protected:
  void SetUp() override {
    s_network_test::SetUp();
    if (HasFatalFailure())
      return;
    start_server();
  }

  // As the operator starts it: the role offered after six silent seconds,
  // then taken.
  void start_server() {
    server = station(true);
    ASSERT_TRUE(server->begin_work());
    server->device->tick(6000);
    ASSERT_TRUE(server->device->set_param(L"start_server_manually", nullptr));
    answer = std::make_unique<s_state_answer>(*server);
  }

  void stop_server() {
    answer.reset();
    server.reset();
  }

  // The stranger's part of one second: its announce at the start of each
  // period (before the server's, so that the client hears it first), its
  // frames every second when it sends any.
  void stranger_second(int second) {
    s_spoofed_group_sender stranger(stranger_address);
    if (second % 3 == 0) {
      stranger.send(announce_bytes);
      heard_on_group(stranger_address);
    }
    if (GetParam() == e_stranger::sending_a_state_and_frames) {
      stranger.send(state_frame());
      stranger.send(golden_frames()[2].frame);
    }
  }

  static const bytes& state_frame() {
    static const bytes frame = frame_of([] {
      s_data::s_server_state_struct s;
      s.mode = 2;
      s.gate = 1;
      return protocol_test::make_with(fourcc("SSS1"), s);
    }());
    return frame;
  }

  // Seconds of station time, each: the stranger, the server's tick (an
  // announce every third), the client's tick once its reader has taken all
  // that came before, and the connections the tick started made or refused;
  // one made to the real server has the state on it soon after. True once
  // the client holds the real server's state (the stranger's serves it
  // nothing), with the second it was first seen in `at`. A step that does
  // not come about fails the test.
  bool served_within(int seconds, int& at) {
    for (at = 1; at <= seconds; ++at) {
      stranger_second(at - 1);
      clock.advance(1000);
      if (server) {
        server->device->tick(1000);
        if (at % 3 == 0)
          heard_on_group("127.0.0.1");
      }
      if (!eventually([&] { return s_test::udp_port_drained(group_port, group.inode()); })) {
        ADD_FAILURE() << "the group's datagrams are not taken, second " << at;
        return false;
      }
      const size_t started = client.events.count(L"ridivi_client_started");
      const size_t stopped = client.events.count(L"ridivi_client_stopped");
      client.device->tick(1000);
      if (client.events.count(L"ridivi_client_started") > started &&
          !client.connection_settled(stopped, [] { return s_test::tcp_sockets_toward(server_port); })) {
        ADD_FAILURE() << "the connections started at second " << at << " are neither made nor refused\n"
                      << failure_text();
        return false;
      }
      if (connected_to_the_server() && !eventually([&] { return client.holds_the_servers_state(); })) {
        ADD_FAILURE() << "no state on the connection to the server, second " << at << '\n' << failure_text();
        return false;
      }
      if (client.holds_the_servers_state())
        return true;
    }
    return false;
  }

  static bool connected_to_the_server() {
    for (const s_test::s_tcp_socket& s : s_test::tcp_sockets_toward(server_port))
      if (s.peer == "127.0.0.1" && s.state == 1)
        return true;
    return false;
  }

  // The next announce from `from` reaches the group, and with it the
  // stations' readers.
  void heard_on_group(const std::string& from) {
    bytes d;
    std::string sender;
    while (group.receive(d, 3000, &sender) && !(d == announce_bytes && sender == from)) {
    }
  }

  std::unique_ptr<s_station> station(bool serving) {
    auto* device = new s_devices::s_ridivi_device(clock);
    const s_device_entry entry{serving ? L"NET1" : L"NET2",
                               sharing_element(serving, false, {L"TME", L"POS"})};
    device->configure(&entry);
    return std::make_unique<s_station>(device);
  }

  std::string failure_text() { return "client events:\n" + client.events.text() + "log:\n" + log.text(); }

  s_test::s_log_capture log; // outlives the stations, whose threads log
  s_test_clock clock;
  s_group_listener group;
  std::unique_ptr<s_station> server;
  std::unique_ptr<s_state_answer> answer;
  std::unique_ptr<s_station> client_station = station(false);
  s_station& client = *client_station;
};

} // namespace

// The stranger, heard first (or with a state and frames of its own), is
// tried and given up.
TEST_P(stranger, a_starting_client_connects_to_the_real_server_within_15_s) {
  ASSERT_TRUE(client.begin_work());
  int at = 0;
  ASSERT_TRUE(served_within(15, at)) << failure_text();
  EXPECT_EQ(log.count("Network sharing: connected to the server 127.0.0.1 port 45213"), 1u) << log.text();
  EXPECT_EQ(log.count("connected to the server"), 1u) << log.text();
  EXPECT_GE(log.count("the server 192.0.2.9"), 1u) << log.text(); // cannot connect, or no answer
}

TEST_P(stranger, a_client_goes_back_to_its_server_when_it_returns) {
  ASSERT_TRUE(client.begin_work());
  int at = 0;
  ASSERT_TRUE(served_within(15, at)) << failure_text();
  stop_server();
  ASSERT_TRUE(client.events.wait_for(L"ridivi_client_stopped"));
  // Some seconds with the stranger alone announcing.
  EXPECT_FALSE(served_within(9, at));
  start_server();
  ASSERT_TRUE(served_within(15, at)) << failure_text();
  EXPECT_EQ(log.count("Network sharing: connected to the server 127.0.0.1 port 45213"), 2u) << log.text();
}

INSTANTIATE_TEST_SUITE_P(kinds, stranger,
                         testing::Values(e_stranger::announcing, e_stranger::sending_a_state_and_frames),
                         [](const testing::TestParamInfo<e_stranger>& info) {
                           return info.param == e_stranger::announcing ? "announcing"
                                                                       : "sending_a_state_and_frames";
                         });
