// A client station and a stranger on the LAN that announces a server too:
// whatever the stranger does, the client ends up with the real server within
// 15 s of station time, when it starts and when its server returns after a
// stop. Two sharing devices on loopback in the private network namespace;
// the test ticks them once a second, as the housekeeping thread does, and
// moves their clock (the server passes on one state request a second).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "devices/fleetcast/s_ridivi_device.h"
#include "devices/fleetcast/tests/golden_frames.h"
#include "devices/fleetcast/tests/station.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace fleetcast_test;

namespace {

// What the stranger does besides announcing once a period.
enum class e_stranger : uint8_t {
  // From an address of no station here: its connection finds nobody.
  nothing_listening,
  // From 127.0.0.7, another address of this machine. The real server's
  // acceptor listens on every address, so the stranger's connections reach
  // it, and its state comes from 127.0.0.1: to a client following the
  // stranger, a server that accepts and never sends its state.
  listening_silent,
  // As the silent one, and it sends frames of its own to the group every
  // second: a client that prefers announcers whose frames arrive tries it
  // first.
  listening_with_frames,
};

const char* stranger_address(e_stranger kind) {
  return kind == e_stranger::nothing_listening ? "192.0.2.9" : "127.0.0.7";
}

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
    const char* from = stranger_address(GetParam());
    if (second % 3 == 0) {
      if (GetParam() == e_stranger::nothing_listening)
        s_spoofed_group_sender(from).send(announce_bytes);
      else
        s_group_sender(from).send(announce_bytes);
      heard_on_group(from);
    }
    if (GetParam() == e_stranger::listening_with_frames)
      s_group_sender(from).send(golden_frames()[2].frame);
  }

  // Seconds of station time, each: the stranger, the server's tick (an
  // announce every third), the client's tick, and what the client's tick
  // started settled. True once the client holds the real server's state
  // (the client takes the state only from the server it follows, and the
  // stranger sends none), with the second it was first seen in `at`.
  bool served_within(int seconds, int& at) {
    for (at = 1; at <= seconds; ++at) {
      stranger_second(at - 1);
      clock.advance(1000);
      if (server) {
        server->device->tick(1000);
        if (at % 3 == 0)
          heard_on_group("127.0.0.1");
      }
      // What reached the group is in the client's socket too; its reader's
      // thread takes it in far less than this (nothing on the device tells
      // when), and the station's tick comes after.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      client.device->tick(1000);
      // A connection started at this tick is made or refused (or left
      // waiting: the next ticks see to it).
      settle([&] { return client.events.last() != L"ridivi_client_started"; });
      // Connected to the real server: the state comes soon after a request
      // the server passes on (one a second, so perhaps the next tick's).
      if (client.events.last() == L"ridivi_client_connected" &&
          log.count("Network sharing: connected to the server 127.0.0.1 port") > 0)
        settle([&] { return client.holds_the_servers_state(); });
      if (client.holds_the_servers_state())
        return true;
    }
    return false;
  }

  // Waits a little for what the devices' threads do after a tick.
  static void settle(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!done() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

// The stranger, heard first (or with frames of its own), is tried first and
// given up.
TEST_P(stranger, a_starting_client_connects_to_the_real_server_within_15_s) {
  ASSERT_TRUE(client.begin_work());
  int at = 0;
  ASSERT_TRUE(served_within(15, at)) << failure_text();
  EXPECT_EQ(log.count("Network sharing: connected to the server 127.0.0.1 port 45213"), 1u) << log.text();
  const char* given_up = GetParam() == e_stranger::nothing_listening
                             ? "the server 192.0.2.9" // cannot connect, or no answer
                             : "the server 127.0.0.7 has sent no state within 5 s";
  EXPECT_GE(log.count(given_up), 1u) << log.text();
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
                         testing::Values(e_stranger::nothing_listening, e_stranger::listening_silent,
                                         e_stranger::listening_with_frames),
                         [](const testing::TestParamInfo<e_stranger>& info) {
                           switch (info.param) {
                           case e_stranger::nothing_listening: return "nothing_listening";
                           case e_stranger::listening_silent: return "listening_silent";
                           case e_stranger::listening_with_frames: return "listening_with_frames";
                           }
                           return "unknown";
                         });
