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
#include "tests/support/private_network.h"

using namespace s_core;
using namespace s_core::s_devices;
using namespace fleetcast_test;
using namespace std::chrono_literals;

namespace {

const uint32_t tme1 = fourcc("TME1"), nma1 = fourcc("NMA1"), dph1 = fourcc("DPH1");

s_ridivi_device* make_device(const s_config_node& element, const i_ms_clock& clock,
                             i_server_probe* probe = nullptr) {
  auto* device = new s_ridivi_device(clock, {}, probe);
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

// A probe of other servers that the test answers: it notes what it is asked.
class s_probe_requests final : public i_server_probe {
public:
  struct s_request {
    std::string address;
    uint16_t port;
    bool serving;
  };
  void probe(const std::string& address, uint16_t port, bool serving) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.push_back({address, port, serving});
  }
  void stop() override {}
  std::vector<s_request> requests() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
  }

private:
  std::mutex m_lock;
  std::vector<s_request> m_requests;
};

s_ridivi_device& sharing_device(s_station& station) {
  return *static_cast<s_ridivi_device*>(station.device.get());
}

// An announce handed to the device as its reader would.
void announce_from(s_station& station, const char* from) {
  sharing_device(station).on_datagram(announce_bytes.data(), announce_bytes.size(), from);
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

  // A state request on `session`, taken by the server (one a second passes
  // on: each comes a second later).
  void ask(const s_fd& session) {
    clock.advance(s_ridivi_device::request_interval_ms);
    const size_t taken = station.packets.count(ssr1);
    send_all(session, golden_frames()[0].frame);
    ASSERT_TRUE(station.packets.wait_for(ssr1, taken + 1));
  }
  // The application's answer: its state, once it has gone to the group.
  void answer() {
    station.publish_state(0, 1);
    uint32_t type = 0;
    bytes payload;
    ASSERT_TRUE(eventually([&] { return next_frame(group, type, payload, 50) && type == sss1; }));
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
    announce_from(station, from);
    station.device->tick(6000);
  }

  // Up to a client whose connection is made, which asks for the server's
  // state at once: it is not said to be connected before the state comes.
  s_fd connect_client() {
    announce_and_check();
    EXPECT_TRUE(station.events.wait_for(L"ridivi_client_started"));
    s_fd link = accept_within(server_listener);
    EXPECT_GE(link.get(), 0);
    EXPECT_EQ(read_some(link, 20), golden_frames()[0].frame);
    EXPECT_EQ(station.events.count(L"ridivi_client_connected"), 0u);
    return link;
  }

  // What the group carried before now has been taken by the station's
  // reader, the only socket of its port here.
  static void group_taken() {
    ASSERT_TRUE(eventually([] { return s_test::udp_port_drained(group_port); }));
  }

  static bytes state_frame() {
    s_data::s_server_state_struct s;
    s.state = 0;
    s.mode = 2;
    s.gate = 1;
    s.last_byte = 1;
    return frame_of(protocol_test::make_with(sss1, s));
  }
  // The server's state, answered on the client's connection.
  static void share_state(const s_fd& link) { send_all(link, state_frame()); }

  s_group_sender server_announcer{"127.0.0.5"};
  s_fd server_listener = listen_at("127.0.0.5", server_port);
  s_probe_requests probe;
  s_station station{make_device(sharing_element(false, false, {L"POS", L"SSS"}, {L"NMA"}), clock, &probe)};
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

// A fifth session from one address takes the place of that address's
// oldest: a station that restarted is not kept out by what it left behind.
TEST_F(server, one_address_holds_at_most_four_sessions_the_newest_ones) {
  std::vector<s_fd> kept;
  for (size_t i = 0; i < s_ridivi_device::sessions_per_address; ++i)
    kept.push_back(connect_from("127.0.0.9", "127.0.0.1", server_port));
  const s_fd fifth = connect_from("127.0.0.9", "127.0.0.1", server_port);
  EXPECT_TRUE(closed_by_peer(kept.front()));
  for (size_t i = 1; i < kept.size(); ++i)
    EXPECT_FALSE(closed_by_peer(kept[i], 0));
  EXPECT_FALSE(closed_by_peer(fifth, 100));
  EXPECT_EQ(log.count("Client 127.0.0.9 dropped, 4 sessions from that address are connected: its oldest "
                      "session makes room for a new one"),
            1u)
      << log.text();
}

// A session that was answered (the state went on it) and asks again is,
// once served a while, a served client: no newcomer, from however many
// addresses, takes its place. A full server makes room only from the others
// (one that connected after the last state and asked twice is none), and
// refuses the newcomer when none is left.
TEST_F(server, a_served_client_that_keeps_asking_is_never_let_go_for_a_newcomer) {
  std::vector<s_fd> served;
  for (int i = 0; i < 11; ++i) {
    served.push_back(connect_from(("127.0.0." + std::to_string(10 + i)).c_str(), "127.0.0.1", server_port));
    ask(served.back());
  }
  answer();
  for (const s_fd& client : served)
    ask(client);
  station.device->tick(s_ridivi_device::protection_earned_ms);
  const s_fd unanswered = connect_from("127.0.0.30", "127.0.0.1", server_port);
  ask(unanswered);
  ask(unanswered);

  const s_fd first = connect_from("127.0.0.31", "127.0.0.1", server_port);
  EXPECT_TRUE(closed_by_peer(unanswered));
  ask(first);
  answer();
  ask(first);
  station.device->tick(s_ridivi_device::protection_earned_ms);
  const s_fd refused = connect_from("127.0.0.32", "127.0.0.1", server_port);
  EXPECT_TRUE(closed_by_peer(refused));
  for (const s_fd& client : served)
    EXPECT_FALSE(closed_by_peer(client, 0));
  EXPECT_FALSE(closed_by_peer(first, 100));
  EXPECT_EQ(log.count("the oldest session of 127.0.0.30 (1 of 12) makes room for 127.0.0.31"), 1u)
      << log.text();
  EXPECT_EQ(
      log.count("Client dropped, because too many alowed clients yet connected: 127.0.0.32 refused, each "
                "of the 12 sessions is a served client that keeps asking"),
      1u)
      << log.text();

  // One address's share of such clients keeps its place as well.
  served.resize(3);
  std::vector<s_fd> one_address;
  for (size_t i = 0; i < s_ridivi_device::sessions_per_address; ++i) {
    one_address.push_back(connect_from("127.0.0.9", "127.0.0.1", server_port));
    ask(one_address.back());
  }
  answer();
  for (const s_fd& client : one_address)
    ask(client);
  station.device->tick(s_ridivi_device::protection_earned_ms);
  const s_fd fifth = connect_from("127.0.0.9", "127.0.0.1", server_port);
  EXPECT_TRUE(closed_by_peer(fifth));
  for (const s_fd& client : one_address)
    EXPECT_FALSE(closed_by_peer(client, 0));
}

// Asking twice and being answered within the first second earns nothing:
// until served a while, the oldest makes room for a newcomer, so peers that
// come and go as clients do never keep one out.
TEST_F(server, protection_from_newcomers_is_earned_by_time_served) {
  std::vector<s_fd> sessions;
  for (int i = 0; i < 12; ++i) {
    sessions.push_back(connect_from(("127.0.0." + std::to_string(10 + i)).c_str(), "127.0.0.1", server_port));
    ask(sessions.back());
  }
  answer();
  for (const s_fd& session : sessions)
    ask(session);
  const s_fd newcomer = connect_from("127.0.0.40", "127.0.0.1", server_port);
  EXPECT_TRUE(closed_by_peer(sessions.front()));
  EXPECT_FALSE(closed_by_peer(newcomer, 100));
  // Served long enough, the others keep their places: the next newcomer
  // takes the place of the one not served.
  station.device->tick(s_ridivi_device::protection_earned_ms);
  const s_fd next = connect_from("127.0.0.41", "127.0.0.1", server_port);
  EXPECT_TRUE(closed_by_peer(newcomer));
  for (size_t i = 1; i < sessions.size(); ++i)
    EXPECT_FALSE(closed_by_peer(sessions[i], 0)) << i;
  EXPECT_FALSE(closed_by_peer(next, 100));
}

TEST_F(server, sessions_that_ask_nothing_are_dropped_and_those_that_ask_stay) {
  // Accepted in turn: once the second one's request is in, the first is kept.
  const s_fd idle = connect_from("127.0.0.10", "127.0.0.1", server_port);
  const s_fd asking = connect_from("127.0.0.9", "127.0.0.1", server_port);
  send_all(asking, golden_frames()[0].frame);
  ASSERT_TRUE(station.packets.wait_for(ssr1));
  station.device->tick(s_ridivi_device::session_request_limit_ms - 1000);
  EXPECT_FALSE(closed_by_peer(idle, 100));
  station.device->tick(1000);
  EXPECT_TRUE(closed_by_peer(idle));
  EXPECT_FALSE(closed_by_peer(asking, 100));
  EXPECT_EQ(log.count("Network sharing: session from 127.0.0.10 dropped, no state request within 10 s"), 1u)
      << log.text();
}

// A session that asked once and then nothing is let go after five checks;
// one that asks at every check stays.
TEST_F(server, a_session_that_asked_once_is_let_go_after_five_quiet_checks) {
  const s_fd once = connect_from("127.0.0.10", "127.0.0.1", server_port);
  const s_fd asking = connect_from("127.0.0.9", "127.0.0.1", server_port);
  size_t taken = 0;
  const auto ask = [&](const s_fd& session) {
    clock.advance(s_ridivi_device::request_interval_ms);
    send_all(session, golden_frames()[0].frame);
    ASSERT_TRUE(station.packets.wait_for(ssr1, ++taken));
  };
  ask(once);
  for (int check = 1; check <= 5; ++check) {
    ask(asking);
    EXPECT_FALSE(closed_by_peer(once, 0)) << check;
    station.device->tick(6000);
  }
  EXPECT_TRUE(closed_by_peer(once));
  EXPECT_FALSE(closed_by_peer(asking, 100));
  EXPECT_EQ(log.count("Network sharing: session from 127.0.0.10 dropped, no state request for 30 s"), 1u)
      << log.text();
}

// Announces from another address of its own machine, as once an address is
// added to its host, are its own: no other server is warned of or named.
TEST_F(server, announces_from_another_address_of_its_machine_are_its_own) {
  for (int period = 0; period < 5; ++period) {
    announce_from(station, "127.0.0.6");
    station.device->tick(3000);
  }
  EXPECT_EQ(log.count("announces a server as well"), 0u) << log.text();
  EXPECT_EQ(
      log.count("Network sharing: announces from 127.0.0.6, an address of this station, are not followed"),
      1u)
      << log.text();
  EXPECT_EQ(station.events.count(L"ridivi_other_server"), 0u);
  EXPECT_EQ(station.events.count(L"ridivi_server_stopped"), 0u);
}

TEST_F(server, goes_by_its_own_announces_even_when_a_stranger_is_heard_first) {
  // Before its first announce another address announces.
  announce_from(station, "192.0.2.7");
  bytes d;
  std::string from;
  station.device->tick(3000);
  ASSERT_TRUE(group.receive(d, 3000, &from));
  ASSERT_EQ(d, announce_bytes);
  ASSERT_EQ(from, "127.0.0.1");
  // Its own announce comes back to its reader as well; the stranger is the
  // one warned of.
  station.device->tick(3000);
  ASSERT_TRUE(group.receive(d));
  ASSERT_TRUE(eventually([&] { return log.count("announces a server as well") >= 1; })) << log.text();
  EXPECT_EQ(log.count("192.0.2.7 announces a server as well; this station keeps the server's role (forced "
                      "start)"),
            1u)
      << log.text();
}

// A running server and announces from 192.0.2.7 (no address of this
// machine), one every period for as
// many periods as the case says; the test answers the probe.
TEST_F(device, a_server_yields_only_to_an_announcer_that_keeps_announcing_and_accepts_sessions) {
  struct s_case {
    const char* name;
    bool forced;
    int periods;
    size_t probes; // after four announces in a row, again three periods after a refusal
    e_probe_answer answer;
    bool yields;
  } const cases[] = {
      {"one announce", false, 1, 0, e_probe_answer::accepts, false},
      {"announces that stop after three", false, 3, 0, e_probe_answer::accepts, false},
      {"kept up, no sessions accepted", false, 8, 2, e_probe_answer::refuses, false},
      {"kept up, from an address of this station", false, 8, 2, e_probe_answer::own_address, false},
      {"kept up, sessions accepted", false, 8, 1, e_probe_answer::accepts, true},
      {"kept up, sessions accepted, a forced server", true, 8, 0, e_probe_answer::accepts, false},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t warned = log.count_lines("|WARNING|\tNetwork sharing: 192.0.2.7 announces a server as well");
    s_probe_requests probe;
    s_station station{make_device(sharing_element(true, c.forced, {L"POS"}), clock, &probe)};
    ASSERT_TRUE(station.begin_work());
    if (c.forced)
      station.device->tick(6000);
    else
      ASSERT_TRUE(station.device->set_param(L"start_server_manually", nullptr));
    ASSERT_EQ(station.events.count(L"ridivi_server_started"), 1u);
    for (int period = 0; period < c.periods + 4; ++period) {
      if (period < c.periods)
        announce_from(station, "192.0.2.7");
      for (int second = 0; second < 3; ++second) {
        const size_t asked = probe.requests().size();
        station.device->tick(1000);
        if (probe.requests().size() > asked)
          sharing_device(station).on_probe_answered("192.0.2.7", c.answer);
      }
    }
    const auto requests = probe.requests();
    ASSERT_EQ(requests.size(), c.probes);
    if (c.probes) {
      EXPECT_EQ(requests[0].address, "192.0.2.7");
      EXPECT_EQ(requests[0].port, server_port);
      EXPECT_TRUE(requests[0].serving);
    }
    EXPECT_EQ(station.events.count(L"ridivi_server_stopped"), c.yields ? 1u : 0u) << station.events.text();
    // It follows the new server as a client at once (nothing accepts at
    // 192.0.2.7, so later checks may start the client again).
    EXPECT_EQ(station.events.count(L"ridivi_client_started") > 0, c.yields) << station.events.text();
    EXPECT_EQ(log.count_lines("|WARNING|\tNetwork sharing: 192.0.2.7 announces a server as well"), warned + 1)
        << log.text();
  }
}

// A station with the server's role, and a stranger at 127.0.0.5 that
// announces every second and never serves: it refuses the connection, or
// accepts it and sends nothing. Tried and given up again and again, it holds
// the station from the role for three checks only: a forced station then
// takes the role, another is offered it and goes on trying the stranger.
// Meanwhile the station tells whom it waits for. (A stranger that accepts
// holds the sessions port of this one machine: a forced station could not
// serve beside it here. The LAN tests have it on a host of its own.)
TEST_F(device, a_stranger_that_never_serves_holds_a_station_from_the_role_for_three_checks_only) {
  enum class e_stranger : uint8_t { refusing, silent, closing };
  struct s_case {
    const char* name;
    e_stranger stranger;
    bool forced;
    int role_at; // the second the role is taken or offered
  } const cases[] = {
      {"refusing, forced", e_stranger::refusing, true, 18},
      {"refusing, not forced", e_stranger::refusing, false, 18},
      {"accepting and silent, not forced", e_stranger::silent, false, 24},
      // Once is a full server turning it away; again at the next tick, a
      // failure.
      {"accepting and closing before any state, not forced", e_stranger::closing, false, 18},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t held_lines = log.count("127.0.0.5 announces a server but has not served this station");
    const s_fd stranger = c.stranger != e_stranger::refusing ? listen_at("127.0.0.5", server_port) : s_fd();
    s_probe_requests probe;
    s_station station{make_device(sharing_element(true, c.forced, {L"POS"}), clock, &probe)};
    ASSERT_TRUE(station.begin_work());
    const wchar_t* role = c.forced ? L"ridivi_server_started" : L"ridivi_can_start_server";
    int second = 0;
    while (station.events.count(role) == 0 && second < 30) {
      ++second;
      announce_from(station, "127.0.0.5");
      station.device->tick(1000);
      // Each connection closed as soon as it comes.
      if (c.stranger == e_stranger::closing)
        for (int n = 0; n < 10 && station.events.count(L"ridivi_client_stopped") <
                                      station.events.count(L"ridivi_client_started");
             ++n)
          accept_within(stranger, 500);
      // A refusal, or a close, is told at once.
      if (c.stranger != e_stranger::silent) {
        ASSERT_TRUE(eventually([&] {
          return station.events.count(L"ridivi_client_stopped") ==
                 station.events.count(L"ridivi_client_started");
        }));
      }
    }
    EXPECT_EQ(second, c.role_at) << station.events.text() << log.text();
    EXPECT_GE(station.events.count(L"ridivi_client_started"), 3u) << station.events.text();
    EXPECT_EQ(station.events.count(L"ridivi_client_connected"), 0u);
    const std::vector<std::wstring> awaited = station.events.values(L"ridivi_awaited_server");
    EXPECT_EQ(awaited.size(), size_t(c.role_at / 6 - (c.forced ? 1 : 0))) << station.events.text();
    EXPECT_EQ(std::count(awaited.begin(), awaited.end(), L"127.0.0.5"), std::ptrdiff_t(awaited.size()));
    EXPECT_EQ(log.count("127.0.0.5 announces a server but has not served this station for 3 checks; this "
                        "station takes the server's role"),
              held_lines + (c.forced ? 1 : 0))
        << log.text();
    if (c.forced)
      continue;
    // Offered, it still tries the stranger.
    const size_t tried = station.events.count(L"ridivi_client_started");
    for (int more = 0; more < 6; ++more) {
      announce_from(station, "127.0.0.5");
      station.device->tick(1000);
    }
    EXPECT_GT(station.events.count(L"ridivi_client_started"), tried);
    EXPECT_EQ(station.events.count(L"ridivi_server_started"), 0u);
  }
}

// A station forced to serve whose own transceivers answer serves them at
// its next tick, though another announces from the start, and never tries
// that one; without them, or without forced start, it listens and tries the
// announcer as before.
TEST_F(device, a_forced_station_whose_own_transceivers_answer_serves_them_and_is_no_client) {
  struct s_case {
    const char* name;
    bool forced;
    bool own;
  } const cases[] = {
      {"forced, own", true, true}, {"forced, none", true, false}, {"not forced, own", false, true}};
  for (const s_case& k : cases) {
    SCOPED_TRACE(k.name);
    s_station station{make_device(sharing_element(true, k.forced, {L"SC"}), clock)};
    s_variant own;
    own.set_bool(k.own);
    ASSERT_TRUE(station.device->set_param(L"own_sounders", &own));
    ASSERT_TRUE(station.begin_work());
    for (int second = 1; second <= 5; ++second) {
      announce_from(station, "127.0.0.5");
      station.device->tick(1000);
      if (k.forced && k.own) {
        ASSERT_EQ(station.events.count(L"ridivi_server_started"), 1u) << station.events.text();
      }
    }
    const bool serves = k.forced && k.own;
    EXPECT_EQ(station.events.count(L"ridivi_client_started") == 0, serves) << station.events.text();
    EXPECT_EQ(station.events.count(L"ridivi_server_started") == 1, serves) << station.events.text();
  }
}

// A served client that takes echo lines goes by them: it says when none
// come and when they do, and gives up a server that sends none once
// another announcer is heard, pinging by its state or not (a station
// serving with no transceivers); a server that is the only one heard, or
// that sends lines, keeps it.
// A server is given up for its lines only for another announcer likely to
// serve lines: one whose lines are on the group, or, from a server that has
// sent none, one that has not failed the client. A ship that stops pinging
// a while keeps its clients beside a laptop that announces.
TEST_F(device, a_served_client_goes_by_its_servers_echo_lines) {
  struct s_case {
    const char* name;
    uint8_t gate;
    bool other_announces;
    int lines_for; // seconds of lines from the start
    bool others_lines;
    bool given_up;
  } const cases[] = {
      {"pinging without lines, another announcing", 1, true, 0, false, true},
      {"pinging without lines, alone", 1, false, 0, false, false},
      {"not pinging, another announcing", 0, true, 0, false, true},
      {"sending lines, another announcing", 1, true, 8, false, false},
      {"lines that paused, another announcing without lines", 1, true, 2, false, false},
      {"lines that paused, another whose lines are on the group", 1, true, 2, true, true},
  };
  const uint32_t line_type = fourcc('S', 'C', '1', 1);
  const bytes line = frame_of([&] {
    s_data::s_sounder_struct l;
    l.samples.resize(3000, 3000);
    return protocol_test::make_with(line_type, l);
  }());
  ASSERT_GT(line.size(), 1470u);
  for (const s_case& k : cases) {
    SCOPED_TRACE(k.name);
    const s_fd listener = listen_at("127.0.0.5", server_port);
    s_group_sender server("127.0.0.5");
    s_station station{make_device(sharing_element(false, false, {L"SC"}), clock)};
    ASSERT_TRUE(station.begin_work());
    announce_from(station, "127.0.0.5");
    station.device->tick(3000);
    ASSERT_TRUE(station.events.wait_for(L"ridivi_client_started"));
    const s_fd link = accept_within(listener);
    ASSERT_EQ(read_some(link, 20), golden_frames()[0].frame) << "asked once connected";
    s_data::s_server_state_struct state;
    state.mode = 2;
    state.gate = k.gate;
    send_all(link, frame_of(protocol_test::make_with(sss1, state)));
    ASSERT_TRUE(station.events.wait_for(L"ridivi_client_connected"));
    EXPECT_EQ(station.events.values(L"ridivi_client_connected"), std::vector<std::wstring>{L"127.0.0.5"});
    for (int second = 1; second <= 8; ++second) {
      announce_from(station, "127.0.0.5");
      if (k.other_announces)
        announce_from(station, "127.0.0.6");
      if (k.others_lines)
        sharing_device(station).on_datagram(line.data(), 1470, "127.0.0.6");
      if (second <= k.lines_for) {
        server.send_pieces(line);
        ASSERT_TRUE(station.packets.wait_for(line_type, size_t(second)));
      }
      clock.advance(1000);
      station.device->tick(1000);
    }
    // Given up, it tries the other announcer (which refuses here).
    EXPECT_EQ(station.events.count(L"ridivi_client_stopped") != 0, k.given_up) << station.events.text();
    EXPECT_EQ(station.events.count(L"ridivi_client_no_lines"), k.lines_for < 8 ? 1u : 0u)
        << station.events.text();
    EXPECT_EQ(station.events.values(L"ridivi_client_lines"),
              k.lines_for > 0 ? std::vector<std::wstring>{L"127.0.0.5"} : std::vector<std::wstring>{})
        << station.events.text();
  }
}

// A forced station whose real server serves it keeps that server, though a
// stranger that refuses it announces as well (and is heard first).
TEST_F(device, a_forced_station_keeps_a_server_that_serves_it) {
  const s_fd server = listen_at("127.0.0.5", server_port);
  s_group_sender server_group("127.0.0.5");
  s_probe_requests probe;
  s_station station{make_device(sharing_element(true, true, {L"POS"}), clock, &probe)};
  ASSERT_TRUE(station.begin_work());
  s_fd link;
  s_data::s_server_state_struct state;
  state.mode = 2;
  state.gate = 1;
  for (int second = 1; second <= 60; ++second) {
    announce_from(station, "127.0.0.6");
    announce_from(station, "127.0.0.5");
    const size_t started = station.events.count(L"ridivi_client_started");
    const size_t stopped = station.events.count(L"ridivi_client_stopped");
    station.device->tick(1000);
    if (station.events.count(L"ridivi_client_started") > started) {
      ASSERT_TRUE(
          station.connection_settled(stopped, [] { return s_test::tcp_sockets_toward(server_port); }));
    }
    if (link.get() < 0)
      link = accept_within(server, 0);
    // Every request is answered on its connection, as a server does. Until
    // it is connected the client asks at every tick, and once more when the
    // state has come.
    const int request_ms = station.events.connected() ? 0 : 2000;
    if (link.get() >= 0 && !read_some(link, 20, request_ms).empty())
      send_all(link, frame_of(protocol_test::make_with(sss1, state)));
  }
  EXPECT_TRUE(station.events.connected()) << station.events.text() << log.text();
  EXPECT_EQ(station.events.count(L"ridivi_client_connected"), 1u) << station.events.text();
  EXPECT_EQ(station.events.count(L"ridivi_server_started"), 0u);
  EXPECT_FALSE(closed_by_peer(link, 0));
}

TEST_F(device, without_forced_start_the_role_is_offered_and_taken_only_when_asked) {
  s_station station{make_device(sharing_element(true, false, {L"POS"}), clock)};
  s_variant may_serve;
  EXPECT_TRUE(station.device->get_param(L"may_serve", &may_serve));
  EXPECT_TRUE(may_serve.kind == var_bool && may_serve.value.b);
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
  EXPECT_TRUE(embedded.device->get_param(L"may_serve", &v));
  EXPECT_TRUE(v.kind == var_bool && !v.value.b) << "a client only";
}

TEST_F(client, takes_the_servers_state_first_then_what_the_filter_allows) {
  const s_fd link = connect_client();
  // Nothing before the server's state is known.
  server_announcer.send(frame_of(position(1.0)));
  // Until the state comes, every check asks again.
  announce_and_check();
  EXPECT_EQ(read_some(link, 20), golden_frames()[0].frame);
  // The same state on the group serves nobody.
  server_announcer.send(state_frame());
  group_taken();
  EXPECT_EQ(station.packets.count(sss1), 0u);
  EXPECT_EQ(station.events.count(L"ridivi_client_connected"), 0u);
  share_state(link);
  ASSERT_TRUE(station.packets.wait_for(sss1));
  EXPECT_TRUE(station.events.wait_for(L"ridivi_client_connected"));
  EXPECT_EQ(log.count_lines("| INFO  |\tNetwork sharing: connected to the server 127.0.0.5 port 45213"), 1u)
      << log.text();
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
  // Once the state is known, one request at once, then one a check: the
  // server keeps the served sessions that keep asking.
  EXPECT_EQ(read_some(link, 20), golden_frames()[0].frame);
  station.device->tick(1000);
  EXPECT_TRUE(read_some(link, 1, 200).empty());
  announce_and_check();
  EXPECT_EQ(read_some(link, 40, 500), golden_frames()[0].frame);
}

// A server that accepts and never sends its state holds no client: asked
// again at every tick, it is given up after five seconds.
TEST_F(client, a_server_that_sends_no_state_is_asked_at_every_tick_then_given_up) {
  const s_fd link = connect_client();
  for (int second = 1; second < 5; ++second) {
    station.device->tick(1000);
    EXPECT_EQ(read_some(link, 20), golden_frames()[0].frame) << second;
  }
  EXPECT_EQ(station.events.count(L"ridivi_client_stopped"), 0u);
  station.device->tick(1000);
  EXPECT_EQ(station.events.count(L"ridivi_client_stopped"), 1u);
  EXPECT_TRUE(closed_by_peer(link));
  EXPECT_EQ(log.count("Network sharing: the server 127.0.0.5 has sent no state within 5 s; its connection is "
                      "given up"),
            1u)
      << log.text();
  EXPECT_EQ(station.events.count(L"ridivi_client_connected"), 0u);
  EXPECT_EQ(log.count("connected to the server"), 0u) << log.text();
}

// An announcer heard while another is tried is tried beside it at the next
// tick; the first whose state comes on its connection serves the client,
// and the other connection is let go.
TEST_F(client, an_announcer_heard_while_another_is_tried_is_tried_beside_it) {
  const s_fd silent = connect_client();
  const s_fd other_listener = listen_at("127.0.0.6", server_port);
  announce_from(station, "127.0.0.6");
  station.device->tick(1000);
  EXPECT_EQ(read_some(silent, 20), golden_frames()[0].frame) << "asked again";
  const s_fd other = accept_within(other_listener);
  ASSERT_GE(other.get(), 0);
  EXPECT_EQ(read_some(other, 20), golden_frames()[0].frame);
  share_state(other);
  ASSERT_TRUE(station.events.wait_for(L"ridivi_client_connected"));
  EXPECT_EQ(station.events.values(L"ridivi_client_connected"), std::vector<std::wstring>{L"127.0.0.6"});
  EXPECT_TRUE(closed_by_peer(silent));
  EXPECT_FALSE(closed_by_peer(other, 100));
  EXPECT_EQ(station.events.count(L"ridivi_client_started"), 1u);
  EXPECT_EQ(station.events.count(L"ridivi_client_stopped"), 0u);
}

// Junk from an announcer's address ranks it nowhere; a server's sound frame
// ranks it first.
TEST_F(client, junk_ranks_no_announcer_and_a_servers_frames_do) {
  const bytes junk(300, 0xA5);
  const bytes fix = frame_of(position(1.0));
  announce_from(station, "127.0.0.6");
  announce_from(station, "127.0.0.5");
  for (int i = 0; i < 5; ++i)
    sharing_device(station).on_datagram(junk.data(), junk.size(), "127.0.0.6");
  sharing_device(station).on_datagram(fix.data(), fix.size(), "127.0.0.5");
  station.device->tick(s_ridivi_device::listen_first_ms);
  ASSERT_TRUE(station.events.wait_for(L"ridivi_client_started"));
  EXPECT_GE(accept_within(server_listener).get(), 0) << log.text();
}

// The group proves no sender: before the session is up nothing it carries
// is taken, not even the state. Once connected the client asks, and the
// state that answers makes it connected.
TEST_F(client, takes_nothing_from_the_group_before_its_session_is_up) {
  // A full queue at the server: the connection waits for the system's next try.
  server_listener.reset();
  server_listener = listen_at("127.0.0.5", server_port, 0);
  const s_fd queued = connect_from("127.0.0.1", "127.0.0.5", server_port);
  announce_and_check();
  ASSERT_TRUE(station.events.wait_for(L"ridivi_client_started"));
  server_announcer.send(state_frame());
  server_announcer.send(frame_of(position(1.0)));
  group_taken();
  EXPECT_EQ(station.packets.count(sss1), 0u);
  const s_fd first = accept_within(server_listener);
  const s_fd link = accept_within(server_listener);
  ASSERT_GE(link.get(), 0);
  EXPECT_EQ(read_some(link, 20), golden_frames()[0].frame);
  EXPECT_EQ(station.events.count(L"ridivi_client_connected"), 0u);
  // Nor once it is up: only the state on its connection serves it.
  server_announcer.send(state_frame());
  server_announcer.send(frame_of(position(1.0)));
  group_taken();
  EXPECT_EQ(station.events.count(L"ridivi_client_connected"), 0u);
  share_state(link);
  ASSERT_TRUE(station.events.wait_for(L"ridivi_client_connected"));
  ASSERT_TRUE(station.packets.wait_for(sss1));
  EXPECT_EQ(station.packets.count(sss1), 1u);
  EXPECT_EQ(station.packets.count(pos1), 0u);
}

TEST_F(client, while_replaying_the_group_is_not_taken_but_announces_are) {
  const s_fd link = connect_client();
  share_state(link);
  ASSERT_TRUE(station.packets.wait_for(sss1));
  station.publish_state(1, 1);
  ASSERT_TRUE(station.packets.wait_for(sss1, 2));
  server_announcer.send(frame_of(position(1.0)));
  // Datagrams are taken in order: once an announce after it has been noted,
  // the position before it has been dropped.
  s_group_sender("127.0.0.6").send(announce_bytes);
  ASSERT_TRUE(eventually([&] { return log.count("127.0.0.6 announces a server as well") == 1; }))
      << log.text();
  EXPECT_EQ(station.packets.count(pos1), 0u);
}

// A server that closes the connection before its state, as a full one
// turns a newcomer away, has not failed the client: it is tried again at
// the next tick, not only at the next check. Closing again, it has.
TEST_F(client, a_server_that_closes_before_its_state_is_tried_again_at_the_next_tick) {
  s_fd link = connect_client();
  link.reset();
  ASSERT_TRUE(station.events.wait_for(L"ridivi_client_stopped"));
  EXPECT_EQ(
      log.count("Network sharing: the server 127.0.0.5 closed the connection before it sent its state; it "
                "is tried again"),
      1u)
      << log.text();
  announce_from(station, "127.0.0.5");
  station.device->tick(1000);
  EXPECT_TRUE(station.events.wait_for(L"ridivi_client_started", 2));
  s_fd again = accept_within(server_listener);
  ASSERT_GE(again.get(), 0);
  EXPECT_EQ(read_some(again, 20), golden_frames()[0].frame);
  // Closed again before its state: a peer that never serves, given up, and
  // tried only at the next check.
  again.reset();
  ASSERT_TRUE(station.events.wait_for(L"ridivi_client_stopped", 2));
  EXPECT_EQ(
      log.count("Network sharing: the server 127.0.0.5 closed the connection before it sent its state 2 "
                "times in a row; it is given up"),
      1u)
      << log.text();
  announce_from(station, "127.0.0.5");
  station.device->tick(1000);
  EXPECT_EQ(station.events.count(L"ridivi_client_started"), 2u) << station.events.text();
  announce_from(station, "127.0.0.5");
  station.device->tick(6000);
  EXPECT_TRUE(station.events.wait_for(L"ridivi_client_started", 3));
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

// A second server: the client keeps its own while that one announces, and
// takes the second once it alone announces and the probe finds it accepting.
TEST_F(client, a_second_server_is_followed_only_once_the_first_is_silent_and_the_second_accepts) {
  const s_fd first = connect_client();
  share_state(first);
  ASSERT_TRUE(station.packets.wait_for(sss1));
  const s_fd second_listener = listen_at("127.0.0.6", server_port);
  // Both announce for five periods: nothing changes.
  for (int period = 0; period < 5; ++period) {
    announce_from(station, "127.0.0.5");
    announce_from(station, "127.0.0.6");
    station.device->tick(3000);
  }
  EXPECT_TRUE(probe.requests().empty());
  EXPECT_EQ(station.events.count(L"ridivi_client_stopped"), 0u);
  // The first falls silent: after a gap and the probe, the second is followed.
  for (int second = 0; second < 12 && probe.requests().empty(); ++second) {
    if (second % 3 == 0)
      announce_from(station, "127.0.0.6");
    station.device->tick(1000);
  }
  ASSERT_EQ(probe.requests().size(), 1u);
  EXPECT_EQ(probe.requests()[0].address, "127.0.0.6");
  EXPECT_FALSE(probe.requests()[0].serving);
  sharing_device(station).on_probe_answered("127.0.0.6", e_probe_answer::accepts);
  EXPECT_EQ(station.events.count(L"ridivi_client_stopped"), 1u);
  EXPECT_TRUE(closed_by_peer(first));
  const s_fd second = accept_within(second_listener);
  ASSERT_GE(second.get(), 0);
  EXPECT_EQ(read_some(second, 20), golden_frames()[0].frame);
  EXPECT_EQ(log.count_lines("|WARNING|\tNetwork sharing: following the server at 127.0.0.6"), 1u)
      << log.text();
}

TEST_F(client, six_seconds_without_an_announce_let_the_server_go) {
  const s_fd link = connect_client();
  station.device->tick(6000);
  EXPECT_EQ(station.events.count(L"ridivi_client_stopped"), 1u);
  EXPECT_TRUE(closed_by_peer(link));
}
