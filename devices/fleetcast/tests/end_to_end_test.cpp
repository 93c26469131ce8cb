// Stations as the programs run them: fleetcast.dev loaded by a device
// controller per station, each with its own packet store, inside the private
// network namespace. The tests stand in for the housekeeping thread (ticks)
// and, on the server, for the application that answers a state request.
#include <gtest/gtest.h>

#include "devices/fleetcast/tests/station.h"
#include "shared/s_data_navigation.h"
#include "tests/support/device_modules.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace fleetcast_test;

namespace {

const uint32_t sc11 = fourcc('S', 'C', '1', 1);

// One station: its own device controller with fleetcast.dev, the device and
// its store.
class s_module_station {
public:
  s_module_station(bool server, const wchar_t* id)
      : m_modules(std::make_unique<s_test::s_device_modules>()),
        m_station(
            m_modules->create(element_with_id(sharing_element(server, server, {L"TME", L"POS", L"SC"}), id),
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

// The application of the server station: every state request is answered
// with its state.
class s_state_answer final : public s_proto::i_listener_event_packet {
public:
  explicit s_state_answer(s_station& station) : m_station(station) {
    m_station.store->add_listener(ssr1, this, 0xFFFFFFFFu);
  }
  ~s_state_answer() { m_station.store->remove_listener(ssr1, this); }
  void on_packet(s_proto::i_packet*) override { m_station.publish_state(0, 1); }

private:
  s_station& m_station;
};

class sharing : public s_network_test {
protected:
  s_test::s_log_capture log; // outlives the stations, whose threads log
  // The server starts after six silent seconds.
  std::unique_ptr<s_module_station> start_server() {
    auto station = std::make_unique<s_module_station>(true, L"NET1");
    EXPECT_NE((*station)->device, nullptr);
    EXPECT_TRUE((*station)->begin_work());
    (*station)->device->tick(6000);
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

  // Connected at the check after an announce, asked at the next one.
  bool client_knows_the_server(size_t times = 1) {
    if (run([&] { return client.events.count(L"ridivi_client_connected") >= times; }) &&
        run([&] { return client.packets.count(sss1) >= times; }))
      return true;
    ADD_FAILURE() << "client events:\n"
                  << client.events.text() << "states heard: " << client.packets.count(sss1)
                  << ", requests taken: " << (*server)->packets.count(ssr1) << "\nlog:\n"
                  << log.text();
    return false;
  }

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

  ASSERT_TRUE(client.packets.wait_for(pos1));
  ASSERT_TRUE(client.packets.wait_for(sc11));
  EXPECT_EQ(client.packets.last<s_data::s_position_struct>(pos1).longitude, 10.7);
  const auto got = client.packets.last<s_data::s_sounder_struct>(sc11);
  EXPECT_EQ(got.serial_number, 1234u);
  ASSERT_EQ(got.samples.count, 4000u);
  EXPECT_EQ(got.samples.data[3999], 3999 % 1024);
}

TEST_F(sharing, a_second_announcing_address_stops_the_client) {
  ASSERT_TRUE(client.begin_work());
  ASSERT_TRUE(client_knows_the_server());
  s_group_sender("127.0.0.6").send(announce_bytes);
  EXPECT_TRUE(client.events.wait_for(L"ridivi_client_stopped"));
}

TEST_F(sharing, the_client_follows_a_server_that_restarts) {
  ASSERT_TRUE(client.begin_work());
  ASSERT_TRUE(client_knows_the_server());
  answer.reset();
  server.reset();
  ASSERT_TRUE(client.events.wait_for(L"ridivi_client_stopped"));
  server = start_server();
  answer = std::make_unique<s_state_answer>(**server);
  // Within a few announce periods.
  EXPECT_TRUE(client_knows_the_server(2));
}

TEST_F(sharing, twelve_sessions_are_served_the_thirteenth_is_refused_and_a_vanished_one_frees_its_slot) {
  std::vector<s_fd> sessions;
  for (int i = 0; i < 12; ++i)
    sessions.push_back(connect_from(("127.0.0." + std::to_string(11 + i)).c_str(), "127.0.0.1", server_port));
  const s_fd thirteenth = connect_from("127.0.0.23", "127.0.0.1", server_port);
  EXPECT_TRUE(closed_by_peer(thirteenth));
  EXPECT_EQ(log.count("Client dropped, because too many alowed clients yet connected"), 1u) << log.text();
  for (const s_fd& s : sessions)
    EXPECT_FALSE(closed_by_peer(s, 0));

  sessions.front().reset();
  ASSERT_TRUE(eventually([&] { return log.count("Session close") == 1; }));
  const s_fd next = connect_from("127.0.0.24", "127.0.0.1", server_port);
  EXPECT_FALSE(closed_by_peer(next, 300));
}
