// Stations as the programs run them: fleetcast.dev loaded by a device
// controller per station, each with its own packet store, inside the private
// network namespace. The tests stand in for the housekeeping thread (ticks)
// and, on the server, for the application that answers a state request.
#include <gtest/gtest.h>

#include "devices/fleetcast/s_ridivi_device.h"
#include "devices/fleetcast/tests/golden_frames.h"
#include "devices/fleetcast/tests/station.h"
#include "shared/s_data_navigation.h"
#include "tests/support/device_modules.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace fleetcast_test;

namespace {

const uint32_t sc11 = fourcc('S', 'C', '1', 1);

// One station: its own device controller with fleetcast.dev, the device and
// its store. A server station is not forced: it yields to another server
// that it finds sound.
class s_module_station {
public:
  s_module_station(bool server, const wchar_t* id)
      : m_modules(std::make_unique<s_test::s_device_modules>()),
        m_station(
            m_modules->create(element_with_id(sharing_element(server, false, {L"TME", L"POS", L"SC"}), id),
                              L"devices/fleetcast.dev")) {}
  // The controller's release ends the device and its threads while the
  // station's recorders are still there to hear its last events.
  ~s_module_station() {
    m_station.device.reset();
    m_modules.reset();
  }

  s_station& operator*() { return m_station; }
  s_station* operator->() { return &m_station; }

private:
  static s_config_node element_with_id(s_config_node node, const wchar_t* id) {
    node.props[0].value = id;
    return node;
  }

  std::unique_ptr<s_test::s_device_modules> m_modules;
  s_station m_station;
};

class sharing : public s_network_test {
protected:
  s_test::s_log_capture log; // outlives the stations, whose threads log
  // After six silent seconds the role is offered; the operator takes it.
  std::unique_ptr<s_module_station> start_server() {
    auto station = std::make_unique<s_module_station>(true, L"NET1");
    EXPECT_NE((*station)->device, nullptr);
    EXPECT_TRUE((*station)->begin_work());
    (*station)->device->tick(6000);
    EXPECT_EQ((*station)->events.count(L"ridivi_can_start_server"), 1u);
    EXPECT_TRUE((*station)->device->set_param(L"start_server_manually", nullptr));
    EXPECT_EQ((*station)->events.count(L"ridivi_server_started"), 1u);
    return station;
  }

  // Rounds of six seconds, as the housekeeping thread would run them: two
  // announces, each heard on the group, then the client's check, until `done`
  // or `rounds` have passed. On a loaded machine the client's reader may take
  // an announce only after the check, or an answer may come after the
  // round's wait: that costs a round, as a late datagram would on a ship's
  // LAN.
  bool run(const std::function<bool()>& done, int rounds = 6) {
    for (int round = 0; round < rounds; ++round) {
      for (int announce = 0; announce < 2; ++announce) {
        (*server)->device->tick(3000);
        bytes heard;
        while (group.receive(heard) && heard != announce_bytes) {
        }
      }
      client.device->tick(6000);
      if (eventually(done, 2))
        return true;
    }
    return false;
  }

  // Connected at the check after an announce (the `times`th connection),
  // asked at the next one. The state may come at once on connecting, and a
  // check that runs before the client's reader has taken the round's
  // announce stops the client again: it knows the server only while the
  // connection the state came with is open.
  bool client_knows_the_server(size_t times = 1) {
    if (run([&] { return client.events.count(L"ridivi_client_connected") >= times; }) &&
        run([&] { return client.holds_the_servers_state(); }))
      return true;
    ADD_FAILURE() << "client events:\n"
                  << client.events.text() << "states heard: " << client.packets.count(sss1)
                  << ", requests taken: " << (*server)->packets.count(ssr1) << "\nlog:\n"
                  << log.text();
    return false;
  }

  // Echo lines the server shares, numbered from `first`, in rounds of ten:
  // the server's two announces (with the stranger's, and `between` before
  // them), the lines, and once the client holds them the client's check. The
  // announces leave the server before the lines, so the client's check comes
  // after it has heard them, as with the program's real pace.
  bool share_lines(int first, int count, const std::function<void()>& between = {}) {
    s_data::s_sounder_struct line;
    line.samples.resize(3000, 3000);
    for (uint32_t i = 0; i < 3000; ++i)
      line.samples.data[i] = uint16_t(i % 1024);
    for (int round = first; round < first + count; round += 10) {
      if (between)
        between();
      for (int announce = 0; announce < 2; ++announce) {
        if (stranger)
          stranger();
        (*server)->device->tick(3000);
      }
      for (int n = round; n < round + 10; ++n) {
        line.serial_number = uint32_t(n);
        (*server)->store->put_data(s_proto::packet_type::sc1(1), line, 0);
      }
      if (!eventually([&] { return client.packets.count(sc11) >= size_t(round + 10); }))
        return false;
      client.device->tick(6000);
    }
    return true;
  }

  // The roles' events so far: nothing may change them while the client is
  // served. (While it is being connected, a check that came before the
  // announce it waited for may have cost it a round.)
  std::vector<size_t> roles() {
    return {(*server)->events.count(L"ridivi_server_stopped"), client.events.count(L"ridivi_client_stopped"),
            client.events.count(L"ridivi_client_started")};
  }

  // The next announce from `from` reaches the group (and with it the
  // stations' readers), whatever else goes by meanwhile.
  void heard_on_group(const std::string& from) {
    bytes d;
    std::string sender;
    while (group.receive(d, 3000, &sender) && !(d == announce_bytes && sender == from)) {
    }
  }

  // Announces of another station, one with each of the server's, when set.
  std::function<void()> stranger;
  s_group_listener group;
  std::unique_ptr<s_module_station> server = start_server();
  std::unique_ptr<s_state_answer> answer = std::make_unique<s_state_answer>(**server);
  s_module_station client_station{false, L"NET2"};
  s_station& client = *client_station;
};

} // namespace

TEST_F(sharing, a_client_station_connects_learns_the_state_and_gets_the_servers_packets) {
  ASSERT_TRUE(client.begin_work());
  ASSERT_TRUE(client_knows_the_server());
  EXPECT_GE((*server)->packets.count(ssr1), 1u);
  const auto state = client.packets.last<s_data::s_server_state_struct>(sss1);
  EXPECT_EQ(state.remote, 1);
  EXPECT_EQ(state.gate, 1);

  s_data::s_position_struct fix;
  fix.latitude = 59.9;
  fix.longitude = 10.7;
  (*server)->store->put_data(s_proto::packet_type::pos1, fix, 0);
  s_data::s_sounder_struct line;
  line.samples.resize(4000, 4000);
  for (uint32_t i = 0; i < 4000; ++i)
    line.samples.data[i] = uint16_t(i % 1024);
  line.serial_number = 1234;
  (*server)->store->put_data(s_proto::packet_type::sc1(1), line, 0);

  ASSERT_TRUE(client.packets.wait_for(pos1)) << client.events.text() << log.text();
  ASSERT_TRUE(client.packets.wait_for(sc11)) << client.events.text() << log.text();
  EXPECT_EQ(client.packets.last<s_data::s_position_struct>(pos1).longitude, 10.7);
  const auto got = client.packets.last<s_data::s_sounder_struct>(sc11);
  EXPECT_EQ(got.serial_number, 1234u);
  ASSERT_EQ(got.samples.count, 4000u);
  EXPECT_EQ(got.samples.data[3999], 3999 % 1024);
}

TEST_F(sharing, one_forged_announce_changes_nothing_for_the_server_and_its_client) {
  ASSERT_TRUE(client.begin_work());
  ASSERT_TRUE(client_knows_the_server());
  const std::vector<size_t> served = roles();
  const int lines = 60;
  int round = 0;
  ASSERT_TRUE(share_lines(0, lines,
                          [&] {
                            if (++round == 3)
                              s_spoofed_group_sender("192.0.2.9").send(announce_bytes);
                          }))
      << client.packets.count(sc11) << " of " << lines << " lines\n"
      << log.text();
  EXPECT_EQ(client.packets.count(sc11), size_t(lines));
  EXPECT_EQ(roles(), served) << (*server)->events.text() << client.events.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tNetwork sharing: 192.0.2.9 announces a server as well"), 2u)
      << log.text();
}

// Announces kept up for a minute from an address where no server accepts
// sessions: a station elsewhere that refuses them, or an address of this
// very machine, where the server's own acceptor would answer.
TEST_F(sharing, a_stranger_that_keeps_announcing_but_serves_no_sessions_changes_nothing) {
  ASSERT_TRUE(client.begin_work());
  ASSERT_TRUE(client_knows_the_server());
  const std::vector<size_t> served = roles();
  struct s_case {
    const char* from;
    std::function<void()> announce;
    const char* finding;
  } const cases[] = {
      {"192.0.2.9", [] { s_spoofed_group_sender("192.0.2.9").send(announce_bytes); },
       "Network sharing: 192.0.2.9 announces a server but accepts no session on port 45213; not followed"},
      {"127.0.0.6", [] { s_group_sender("127.0.0.6").send(announce_bytes); },
       "Network sharing: announces from 127.0.0.6, an address of this station, are not followed"},
  };
  int shared = 0;
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.from);
    // Ten rounds of six seconds: every announce of the server comes with one
    // of the stranger's.
    stranger = [&] {
      c.announce();
      heard_on_group(c.from);
    };
    ASSERT_TRUE(share_lines(shared, 100))
        << client.packets.count(sc11) << " of " << shared + 100 << " lines\n"
        << log.text();
    stranger = nullptr;
    shared += 100;
    EXPECT_GE(log.count(c.finding), 1u) << log.text();
  }
  EXPECT_EQ(client.packets.count(sc11), size_t(shared));
  EXPECT_EQ(roles(), served) << (*server)->events.text() << client.events.text();
}

TEST_F(sharing, twelve_idle_sessions_do_not_keep_a_client_out) {
  std::vector<s_fd> idle;
  for (const char* from : {"127.0.0.11", "127.0.0.12", "127.0.0.13"})
    for (size_t i = 0; i < s_devices::s_ridivi_device::sessions_per_address; ++i)
      idle.push_back(connect_from(from, "127.0.0.1", server_port));
  ASSERT_TRUE(client.begin_work());
  ASSERT_TRUE(client_knows_the_server());
  // Whatever places the client took, the idle ones are gone once their time
  // to ask is over.
  (*server)->device->tick(s_devices::s_ridivi_device::session_request_limit_ms);
  for (const s_fd& fd : idle)
    EXPECT_TRUE(closed_by_peer(fd));
  ASSERT_TRUE(share_lines(0, 20)) << log.text();
}

// Peers at three addresses hold the twelve places, each session having asked
// for the state once (as a client does) and holding on: a client from
// another address gets in at its first check and is served, and each of its
// checks finds it connected.
TEST_F(sharing, twelve_sessions_that_asked_once_do_not_keep_a_client_out) {
  std::vector<s_fd> held;
  for (const char* from : {"127.0.0.11", "127.0.0.12", "127.0.0.13"})
    for (size_t i = 0; i < s_devices::s_ridivi_device::sessions_per_address; ++i) {
      held.push_back(connect_from(from, "127.0.0.1", server_port));
      send_all(held.back(), golden_frames()[0].frame);
    }
  ASSERT_TRUE((*server)->packets.wait_for(ssr1));
  // They asked a while before the client comes: its own request is not one
  // of those the server passes on at most once a second. The client begins
  // once the server has passed none on for that second, as far as its store
  // shows.
  const auto interval = std::chrono::milliseconds(s_devices::s_ridivi_device::request_interval_ms);
  size_t passed_on = (*server)->packets.count(ssr1);
  auto quiet_since = std::chrono::steady_clock::now();
  ASSERT_TRUE(eventually([&] {
    const size_t now_passed = (*server)->packets.count(ssr1);
    if (now_passed != passed_on) {
      passed_on = now_passed;
      quiet_since = std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::now() - quiet_since >= interval;
  }));
  ASSERT_TRUE(client.begin_work());
  // The first check after an announce connects it (a second round only when
  // a loaded machine gave the announce to its reader after the check): two
  // rounds of the devices' own 6 s checks bound how long the client waits,
  // whatever the pace of a loaded machine.
  ASSERT_TRUE(run([&] { return client.events.count(L"ridivi_client_connected") == 1; }, 2)) << log.text();
  ASSERT_TRUE(eventually([&] { return client.holds_the_servers_state(); })) << log.text();
  ASSERT_TRUE(share_lines(0, 20)) << log.text();
  EXPECT_EQ(client.events.count(L"ridivi_client_stopped"), 0u) << client.events.text() << log.text();
  // Its place was the oldest of the first address's four.
  EXPECT_TRUE(closed_by_peer(held.front()));
  for (size_t i = 1; i < held.size(); ++i)
    EXPECT_FALSE(closed_by_peer(held[i], 0));
  EXPECT_EQ(log.count("Client dropped, because too many alowed clients yet connected: the oldest session of "
                      "127.0.0.11 (4 of 12) makes room for 127.0.0.1"),
            1u)
      << log.text();
}

// The operator's log says when the connection goes and when it is back:
// one line for each connection. (A loaded machine may cost a connection
// before the state came, see client_knows_the_server.)
TEST_F(sharing, the_client_follows_a_server_that_restarts) {
  const std::string connected = "| INFO  |\tNetwork sharing: connected to the server 127.0.0.1 port 45213";
  const std::string lost = "|WARNING|\tNetwork sharing: the connection to the server 127.0.0.1 is lost";
  const auto connections = [&] { return client.events.count(L"ridivi_client_connected"); };
  ASSERT_TRUE(client.begin_work());
  ASSERT_TRUE(client_knows_the_server());
  const size_t before_restart = connections();
  EXPECT_EQ(log.count_lines(connected), before_restart) << log.text();
  answer.reset();
  server.reset();
  ASSERT_TRUE(client.events.wait_for(L"ridivi_client_stopped"));
  EXPECT_TRUE(eventually([&] { return log.count_lines(lost) == 1; })) << log.text();
  server = start_server();
  answer = std::make_unique<s_state_answer>(**server);
  // Within a few announce periods.
  EXPECT_TRUE(client_knows_the_server(before_restart + 1));
  EXPECT_EQ(log.count_lines(connected), connections()) << log.text();
}

// Twelve sessions from twelve addresses: a thirteenth from another address
// takes the oldest one's place; one that vanishes frees its place for the
// next without dropping anyone.
TEST_F(sharing, a_thirteenth_session_takes_the_oldest_place_and_a_vanished_one_frees_its_own) {
  std::vector<s_fd> sessions;
  for (int i = 0; i < 12; ++i)
    sessions.push_back(connect_from(("127.0.0." + std::to_string(11 + i)).c_str(), "127.0.0.1", server_port));
  const s_fd thirteenth = connect_from("127.0.0.23", "127.0.0.1", server_port);
  EXPECT_TRUE(closed_by_peer(sessions.front()));
  EXPECT_FALSE(closed_by_peer(thirteenth, 100));
  for (size_t i = 1; i < sessions.size(); ++i)
    EXPECT_FALSE(closed_by_peer(sessions[i], 0));
  EXPECT_EQ(log.count("Client dropped, because too many alowed clients yet connected: the oldest session of "
                      "127.0.0.11 (1 of 12) makes room for 127.0.0.23"),
            1u)
      << log.text();

  sessions[1].reset();
  ASSERT_TRUE(eventually([&] { return log.count("Session close") == 1; }));
  const s_fd next = connect_from("127.0.0.24", "127.0.0.1", server_port);
  EXPECT_FALSE(closed_by_peer(next, 300));
  for (size_t i = 2; i < sessions.size(); ++i)
    EXPECT_FALSE(closed_by_peer(sessions[i], 0));
  EXPECT_EQ(log.count("Client dropped, because too many alowed clients"), 1u) << log.text();
}

// Strangers at twelve addresses each open a session, ask for the state once
// and hold on: the served client, which asks at every check, keeps its
// place, and the strangers are let go after five quiet checks.
TEST_F(sharing, twelve_silent_sessions_from_twelve_addresses_do_not_take_a_served_clients_place) {
  ASSERT_TRUE(client.begin_work());
  ASSERT_TRUE(client_knows_the_server());
  // A check more: it has asked again since it connected.
  ASSERT_TRUE(share_lines(0, 10)) << log.text();
  const std::vector<size_t> served = roles();
  std::vector<s_fd> strangers;
  for (int i = 0; i < 12; ++i) {
    strangers.push_back(
        connect_from(("127.0.0." + std::to_string(11 + i)).c_str(), "127.0.0.1", server_port));
    send_all(strangers.back(), golden_frames()[0].frame);
  }
  EXPECT_TRUE(closed_by_peer(strangers.front()));
  EXPECT_EQ(log.count("the oldest session of 127.0.0.11 (1 of 12) makes room for 127.0.0.22"), 1u)
      << log.text();
  ASSERT_TRUE(share_lines(10, 60)) << client.packets.count(sc11) << " of 70 lines\n" << log.text();
  EXPECT_EQ(roles(), served) << (*server)->events.text() << client.events.text() << log.text();
  for (size_t i = 1; i < strangers.size(); ++i)
    EXPECT_TRUE(closed_by_peer(strangers[i])) << i;
  EXPECT_GE(log.count("dropped, no state request for 30 s"), 1u) << log.text();
}
