// The sharing device on loopback, driven by its tick: the server's role,
// announces, sessions and what it shares; the client's server, its requests
// and what it takes. Other stations are plain sockets at 127.0.0.x.
#include <gtest/gtest.h>

#include "devices/fleetcast/ridivi_frame.h"
#include "devices/fleetcast/s_ridivi_device.h"
#include "devices/fleetcast/s_ridivi_writer.h"
#include "devices/fleetcast/tests/golden_frames.h"
#include "devices/fleetcast/tests/station.h"
#include "shared/s_data_navigation.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices;
using namespace fleetcast_test;
using namespace std::chrono_literals;

namespace {

const uint32_t tme1 = fourcc("TME1"), nma1 = fourcc("NMA1"), dph1 = fourcc("DPH1");

s_ridivi_device* make_device(const s_config_node& element, const i_ms_clock& clock) {
  auto* device = new s_ridivi_device(clock);
  const s_device_entry entry{L"NET1", element};
  device->configure(&entry);
  return device;
}

packet_ptr position(double latitude) {
  s_data::s_position_struct p;
  p.latitude = latitude;
  return protocol_test::make_with(pos1, p);
}

packet_ptr time_from(const wchar_t* talker) {
  s_data::s_time_struct t;
  t.talker = talker;
  return protocol_test::make_with(tme1, t);
}

// The next frame on the group, as its header and payload.
bool next_frame(s_group_listener& group, uint32_t& type, bytes& payload, int ms = 3000) {
  bytes d;
  if (!group.receive(d, ms) || d.size() < ridivi_header_size)
    return false;
  type = decode_ridivi_header(d.data()).type;
  payload.assign(d.begin() + ridivi_header_size, d.end());
  return true;
}

class device : public s_network_test {
protected:
  s_test::s_log_capture log; // outlives the stations, whose threads log
  s_test_clock clock;
};

// A station that took the server role, and a group member to hear it.
class server : public device {
protected:
  void SetUp() override {
    device::SetUp();
    ASSERT_TRUE(station.begin_work());
    station.device->tick(5000);
    EXPECT_EQ(station.events.count(L"ridivi_server_started"), 0u);
    station.device->tick(1000);
    ASSERT_EQ(station.events.count(L"ridivi_server_started"), 1u);
  }

  // A session from `from`; waits until the server shares with it, which the
  // first position to reach the group shows.
  s_fd open_session(const char* from = "127.0.0.9") {
    s_fd fd = connect_from(from, "127.0.0.1", server_port);
    EXPECT_TRUE(eventually([&] {
      station.store->put_data(s_proto::packet_type::pos1, s_data::s_position_struct(), 0);
      uint32_t type = 0;
      bytes payload;
      return next_frame(group, type, payload, 50) && type == pos1;
    }));
    group.drain(100);
    return fd;
  }

  s_group_listener group;
  s_station station{make_device(sharing_element(true, true, {L"POS", L"TME", L"DPH", L"SC"}), clock)};
};

// A client station and a server at 127.0.0.5 that is only sockets.
class client : public device {
protected:
  void SetUp() override {
    device::SetUp();
    ASSERT_TRUE(station.begin_work());
  }

  // An announce from `from`, then the check that follows it. The announce is
  // handed to the device as its reader would, so that the check surely comes
  // after it.
  void announce_and_check(const char* from = "127.0.0.5") {
    static_cast<s_ridivi_device*>(station.device.get())
        ->on_datagram(announce_bytes.data(), announce_bytes.size(), from);
    station.device->tick(6000);
  }

  // Up to a connected client whose server state is known.
  s_fd connect_client() {
    announce_and_check();
    EXPECT_TRUE(station.events.wait_for(L"ridivi_client_started"));
    s_fd link = accept_within(server_listener);
    EXPECT_GE(link.get(), 0);
    EXPECT_TRUE(station.events.wait_for(L"ridivi_client_connected"));
    return link;
  }

  void share_state(uint8_t gate = 1) {
    s_data::s_server_state_struct s;
    s.state = 0;
    s.mode = 2;
    s.gate = gate;
    s.last_byte = 1;
    server_announcer.send(frame_of(protocol_test::make_with(sss1, s)));
  }

  s_group_sender server_announcer{"127.0.0.5"};
  s_fd server_listener = listen_at("127.0.0.5", server_port);
  s_station station{make_device(sharing_element(false, false, {L"POS", L"SSS"}, {L"NMA"}), clock)};
};

} // namespace

TEST_F(server, announces_every_three_seconds_and_shares_nothing_without_a_session) {
  bytes d;
  station.device->tick(2000);
  EXPECT_FALSE(group.receive(d, 200));
  station.device->tick(1000);
  ASSERT_TRUE(group.receive(d));
  EXPECT_EQ(d, announce_bytes);
  station.store->put_data(s_proto::packet_type::pos1, s_data::s_position_struct(), 0);
  station.publish_state(0, 1);
  EXPECT_FALSE(group.receive(d, 300));
}

TEST_F(server, shares_the_filter_types_with_a_session_but_not_its_own_clock) {
  const s_fd session = open_session();
  for (const wchar_t* talker : {L"SD", L"GP"})
    station.store->put_packet(time_from(talker).get());
  uint32_t type = 0;
  bytes payload;
  ASSERT_TRUE(next_frame(group, type, payload));
  EXPECT_EQ(type, tme1);
  const packet_ptr got(make_packet_from_frame(type, payload));
  EXPECT_EQ(static_cast<s_data::s_time_struct*>(got->get_data())->talker, L"GP");
  // The application's state goes out too; types outside the filter do not.
  station.store->put_data(s_proto::packet_type::nma1, s_data::s_nmea_message_struct(), 0);
  station.publish_state(0, 1);
  ASSERT_TRUE(next_frame(group, type, payload));
  EXPECT_EQ(type, sss1);
  EXPECT_FALSE(next_frame(group, type, payload, 200));
}

TEST_F(server, after_stop_announces_and_sharing_end_while_sessions_stay) {
  const s_fd session = open_session();
  ASSERT_TRUE(station.device->set_param(L"stop", nullptr));
  station.device->tick(3000);
  station.store->put_packet(position(1.0).get());
  bytes d;
  EXPECT_FALSE(group.receive(d, 300));
  EXPECT_FALSE(closed_by_peer(session, 100));
}

TEST_F(server, requests_reach_the_store_at_most_once_a_second_and_nothing_else_does) {
  const s_fd session = open_session();
  const bytes request = golden_frames()[0].frame;
  send_all(session, joined({request, frame_of(position(2.0)), request}));
  ASSERT_TRUE(station.packets.wait_for(ssr1));
  clock.advance(s_ridivi_device::request_interval_ms);
  send_all(session, request);
  ASSERT_TRUE(station.packets.wait_for(ssr1, 2));
  // All three have been taken once one was turned away.
  ASSERT_TRUE(eventually([&] { return log.count("state request within a second of the last one") == 1; }));
  EXPECT_EQ(station.packets.count(ssr1), 2u);
  // Only the positions the test put itself.
  EXPECT_EQ(station.packets.last<s_data::s_position_struct>(pos1).latitude, 0.0);
}

TEST_F(server, one_address_holds_at_most_four_sessions) {
  std::vector<s_fd> kept;
  for (size_t i = 0; i < s_ridivi_device::sessions_per_address; ++i)
    kept.push_back(connect_from("127.0.0.9", "127.0.0.1", server_port));
  const s_fd fifth = connect_from("127.0.0.9", "127.0.0.1", server_port);
  EXPECT_TRUE(closed_by_peer(fifth));
  for (const s_fd& fd : kept)
    EXPECT_FALSE(closed_by_peer(fd, 0));
  EXPECT_EQ(log.count("Client 127.0.0.9 dropped, 4 sessions from that address are connected"), 1u)
      << log.text();
}

TEST_F(server, another_servers_announce_ends_the_role) {
  bytes d;
  station.device->tick(3000);
  ASSERT_TRUE(group.receive(d)); // its own announce, which it hears too
  s_group_sender("127.0.0.6").send(announce_bytes);
  ASSERT_TRUE(group.receive(d)); // the other's
  EXPECT_TRUE(station.events.wait_for(L"ridivi_server_stopped"));
  station.device->tick(3000);
  EXPECT_FALSE(group.receive(d, 200));
}

TEST_F(device, without_forced_start_the_role_is_offered_and_taken_only_when_asked) {
  s_station station{make_device(sharing_element(true, false, {L"POS"}), clock)};
  ASSERT_TRUE(station.begin_work());
  station.device->tick(6000);
  station.device->tick(6000);
  EXPECT_EQ(station.events.count(L"ridivi_can_start_server"), 2u);
  EXPECT_EQ(station.events.count(L"ridivi_server_started"), 0u);
  EXPECT_TRUE(station.device->set_param(L"start_server_manually", nullptr));
  EXPECT_EQ(station.events.count(L"ridivi_server_started"), 1u);
  EXPECT_TRUE(station.device->set_param(L"start_server_manually", nullptr)); // runs already
  EXPECT_EQ(station.events.count(L"ridivi_server_started"), 1u);

  s_station embedded{make_device(sharing_element(true, true, {L"POS"}), clock)};
  EXPECT_TRUE(embedded.device->set_param(L"only_client_role", nullptr));
  EXPECT_FALSE(embedded.device->set_param(L"start_server_manually", nullptr));
  EXPECT_FALSE(embedded.device->set_param(L"start_client", nullptr));
  s_variant v;
  EXPECT_FALSE(embedded.device->get_param(L"config", &v));
}

TEST_F(client, takes_the_servers_state_first_then_what_the_filter_allows) {
  const s_fd link = connect_client();
  // Nothing before the server's state is known.
  server_announcer.send(frame_of(position(1.0)));
  // The check after the next announce asks for the state on the connection.
  announce_and_check();
  EXPECT_EQ(read_some(link, 20), golden_frames()[0].frame);
  share_state();
  ASSERT_TRUE(station.packets.wait_for(sss1));
  const auto state = station.packets.last<s_data::s_server_state_struct>(sss1);
  EXPECT_EQ(state.remote, 1);
  EXPECT_EQ(state.last_byte, 0);
  EXPECT_EQ(state.mode, 2u);
  EXPECT_EQ(station.packets.count(pos1), 0u);

  // On the group: types outside the filter, a server-only type and another
  // sender's frames are dropped; then a position arrives.
  server_announcer.send(frame_of(nmea_sentence(10)));
  server_announcer.send(frame_of(protocol_test::make(dph1)));
  s_group_sender("127.0.0.6").send(frame_of(position(6.0)));
  server_announcer.send_pieces(frame_of(position(2.0)));
  ASSERT_TRUE(station.packets.wait_for(pos1));
  // On the connection, the same filter.
  send_all(link, joined({frame_of(protocol_test::make(dph1)), frame_of(position(3.0))}));
  ASSERT_TRUE(station.packets.wait_for(pos1, 2));
  EXPECT_EQ(station.packets.last<s_data::s_position_struct>(pos1).latitude, 3.0);
  EXPECT_EQ(station.packets.count(pos1), 2u);
  EXPECT_EQ(station.packets.count(nma1), 0u);
  EXPECT_EQ(station.packets.count(dph1), 0u);
  EXPECT_EQ(log.count("Network sharing: frame from 127.0.0.6 ignored, the server is 127.0.0.5"), 1u)
      << log.text();
  // No further request once the state is known.
  announce_and_check();
  EXPECT_TRUE(read_some(link, 1, 200).empty());
}

TEST_F(client, while_replaying_the_group_is_not_taken_but_announces_are) {
  const s_fd link = connect_client();
  share_state();
  ASSERT_TRUE(station.packets.wait_for(sss1));
  station.publish_state(1, 1);
  ASSERT_TRUE(station.packets.wait_for(sss1, 2));
  server_announcer.send(frame_of(position(1.0)));
  // Datagrams are taken in order: once another server's announce has stopped
  // the client, the position before it has been dropped.
  s_group_sender("127.0.0.6").send(announce_bytes);
  ASSERT_TRUE(station.events.wait_for(L"ridivi_client_stopped"));
  EXPECT_EQ(station.packets.count(pos1), 0u);
}

TEST_F(client, a_server_that_does_not_accept_is_tried_again_after_the_next_announce) {
  server_listener.reset();
  announce_and_check();
  ASSERT_TRUE(station.events.wait_for(L"ridivi_client_stopped"));
  EXPECT_EQ(station.events.count(L"ridivi_client_connected"), 0u);
  EXPECT_EQ(log.count("Network sharing: cannot connect to the server 127.0.0.5 port 45213"), 1u)
      << log.text();
  announce_and_check();
  EXPECT_TRUE(station.events.wait_for(L"ridivi_client_started", 2));
}

TEST_F(client, a_second_server_stops_the_client_and_the_station_follows_the_one_still_heard) {
  const s_fd first = connect_client();
  s_group_sender second("127.0.0.6");
  const s_fd second_listener = listen_at("127.0.0.6", server_port);
  second.send(announce_bytes);
  ASSERT_TRUE(station.events.wait_for(L"ridivi_client_stopped"));
  EXPECT_TRUE(closed_by_peer(first));
  announce_and_check("127.0.0.6");
  ASSERT_TRUE(station.events.wait_for(L"ridivi_client_started", 2));
  EXPECT_GE(accept_within(second_listener).get(), 0);
  EXPECT_TRUE(station.events.wait_for(L"ridivi_client_connected", 2));
}

TEST_F(client, six_seconds_without_an_announce_let_the_server_go) {
  const s_fd link = connect_client();
  station.device->tick(6000);
  EXPECT_EQ(station.events.count(L"ridivi_client_stopped"), 1u);
  EXPECT_TRUE(closed_by_peer(link));
}
