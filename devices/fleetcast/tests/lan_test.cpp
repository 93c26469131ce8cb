// Stations on a LAN of their own, each with its own address and network
// stack (tools/netns-run --lan): the ship's station, which has the server's
// role by force, at 192.0.2.1, clients at 192.0.2.2 and 192.0.2.3, and
// strangers on the fourth host at 192.0.2.4 and the addresses added to it.
// The test is every station's housekeeping thread (a tick a second of
// station time, the stations' clock moved with it) and the server's
// application (a state request answered with its state, its transceivers'
// lines put in its store); between seconds it waits until what was sent has
// reached the stations, the server's answers to state requests too: a second
// passes here in milliseconds, and an answer that a loaded machine holds back
// for a few of them must not reach the clients seconds late, as it never
// would on a ship. The bounds are in station time.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "devices/fleetcast/tests/golden_frames.h"
#include "devices/fleetcast/tests/lan_station.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace fleetcast_test;

namespace {

const uint32_t sc11 = fourcc('S', 'C', '1', 1);

// What strangers send besides announces: pieces of nothing, a header that
// claims a frame that never comes, one whose checksum fails.
std::vector<bytes> junk() {
  bytes cut = frame_around(fourcc("POS1"), bytes(40, 7));
  cut[1] ^= 0x11;
  return {bytes(300, 0xA5), bytes(1470, 0x3C), frame_around(fourcc("NMA1"), bytes(1454, 1)), cut};
}

// A server's state, as anybody can put it on the group.
const bytes& stranger_state() {
  static const bytes frame = frame_of([] {
    s_data::s_server_state_struct s;
    s.mode = 2;
    s.gate = 1;
    return protocol_test::make_with(fourcc("SSS1"), s);
  }());
  return frame;
}

class on_the_lan : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(s_test::inside_private_lan())
        << "LAN tests run only inside tools/netns-run --lan (ctest does that)";
    ASSERT_GE(hosts.size(), 4u);
    for (size_t host = 0; host < 3; ++host)
      ears.push_back(std::make_unique<s_ear>(hosts[host]));
  }

  // Addresses 192.0.2.100 and on, on the strangers' host.
  std::vector<std::string> stranger_addresses(int count) {
    std::vector<std::string> made;
    for (int i = 0; i < count; ++i) {
      made.push_back("192.0.2." + std::to_string(100 + i));
      EXPECT_TRUE(s_test::run_on_host(strangers_host(), "ip addr replace " + made.back() + "/24 dev lan0"));
    }
    return made;
  }
  const s_lan_host& strangers_host() const { return hosts[3]; }

  // Announces from the strangers' host, once a second: a socket at each
  // address, made there.
  void announcing_from(const std::vector<std::string>& addresses) {
    const s_on_host on(strangers_host());
    for (const std::string& address : addresses)
      senders.push_back({address, std::make_unique<s_group_sender>(address.c_str())});
  }
  // Listening at each address and never answering: a connection is made
  // (the system accepts it) and nothing comes on it.
  void silent_at(const std::vector<std::string>& addresses) {
    const s_on_host on(strangers_host());
    for (const std::string& address : addresses)
      silent.push_back(listen_at(address.c_str(), server_port));
  }

  // The ship's station: the server's role by force; it answers every state
  // request as its application does.
  void start_server() {
    server = std::make_unique<s_lan_station>(hosts[0], *ears[0], true, true, clock);
    ASSERT_TRUE(server->begin_work());
    answer = std::make_unique<s_state_answer>(**server);
  }
  s_lan_station& add_client(size_t host) {
    clients.push_back(std::make_unique<s_lan_station>(hosts[host], *ears[host], false, false, clock));
    EXPECT_TRUE(clients.back()->begin_work());
    return *clients.back();
  }
  // Its transceivers' lines, ten a second from now on while it serves.
  void share_lines() { lines_from = lines_put; }

  // One second of station time: the strangers' datagrams (every station has
  // taken them once it has taken the last announce), the server's tick (its
  // announce heard by the clients) and lines, the answers to the requests
  // the server has taken, then each client's tick and the connection it
  // started made or refused.
  void second() {
    ++seconds;
    if (!senders.empty()) {
      for (auto& [address, sender] : senders) {
        for (const bytes& datagram : stranger_junk)
          sender->send(datagram);
        if (stating.count(address) != 0)
          sender->send(stranger_state());
        sender->send(announce_bytes);
      }
      for (s_lan_station* st : stations())
        ASSERT_TRUE(st->ear().heard(senders.back().first, announce_bytes));
    }
    clock.advance(1000);
    tick(*server);
    if ((*server)->events.count(L"ridivi_server_started") == 1 && served_from == 0)
      served_from = seconds;
    // A server announces every third second of its serving.
    if (served_from != 0 && seconds > served_from && (seconds - served_from) % 3 == 0) {
      for (auto& client : clients)
        ASSERT_TRUE(client->ear().heard(server->address(), announce_bytes));
    }
    if (lines_from >= 0 && served_from != 0)
      for (int n = 0; n < 10; ++n) {
        line.serial_number = uint32_t(lines_put++);
        (*server)->store->put_data(s_proto::packet_type::sc1(1), line, 0);
      }
    ASSERT_NO_FATAL_FAILURE(answers_heard());
    for (auto& client : clients)
      tick(*client);
  }

  // The application has answered every state request the server's station
  // has taken (the answers have gone through its store), and each answer has
  // reached every client's host and its reader: no client ticks while the
  // state it may go by is still on its way.
  void answers_heard() {
    s_station& ship = **server;
    ASSERT_TRUE(eventually([&] { return ship.packets.count(sss1) >= ship.packets.count(ssr1); }))
        << ship.packets.count(ssr1) << " requests, " << ship.packets.count(sss1) << " answers\n"
        << failure_text();
    const size_t answers = ship.packets.count(sss1);
    for (auto& client : clients)
      ASSERT_TRUE(client->ear().heard_states(server->address(), answers))
          << client->address() << " has not heard all " << answers << " answers\n"
          << failure_text();
  }

  // A station's tick, and what it started come about. A client whose
  // connection to the server is made has the state soon after its request:
  // the application answers on the group, through both stores' threads. (A
  // request the server does not pass on, one a second, is answered by the
  // next tick's.)
  void tick(s_lan_station& st) {
    const size_t started = st->events.count(L"ridivi_client_started");
    const size_t stopped = st->events.count(L"ridivi_client_stopped");
    st.tick(1000);
    if (st->events.count(L"ridivi_client_started") > started) {
      ASSERT_TRUE(st.connection_settled(stopped)) << st->events.text();
    }
    if (&st != server.get() && served_from != 0 && !served(st) && st.connected_to(server->address()))
      eventually([&] { return served(st); }, 3);
  }

  // Seconds until `done`, at most `limit`: true when it came.
  bool seconds_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) {
      second();
      if (HasFatalFailure())
        return false;
    }
    return done();
  }

  // Served: connected, which a client is once the server's state has come.
  static bool served(s_lan_station& client) { return client->events.connected(); }
  // Every line the server has put since it shared them has reached `client`.
  bool holds_the_lines(s_lan_station& client) {
    return eventually([&] { return client->packets.count(sc11) >= size_t(lines_put - lines_from); });
  }

  std::vector<s_lan_station*> stations() {
    std::vector<s_lan_station*> all{server.get()};
    for (auto& client : clients)
      all.push_back(client.get());
    return all;
  }
  std::string failure_text() {
    std::string text = "seconds: " + std::to_string(seconds) + "\nserver:\n" + (*server)->events.text();
    for (auto& client : clients)
      text += client->address() + ":\n" + (*client)->events.text();
    return text + "log:\n" + log.text();
  }

  s_test::s_log_capture log; // outlives the stations, whose threads log
  s_test_clock clock;
  const std::vector<s_lan_host> hosts = s_test::lan_hosts();
  std::vector<std::unique_ptr<s_ear>> ears; // on the stations' hosts, from the start; outlive the stations
  std::unique_ptr<s_lan_station> server;
  std::unique_ptr<s_state_answer> answer;
  std::vector<std::unique_ptr<s_lan_station>> clients;
  std::vector<std::pair<std::string, std::unique_ptr<s_group_sender>>> senders;
  std::vector<bytes> stranger_junk;
  std::set<std::string> stating; // strangers that put a server's state on the group every second
  std::vector<s_fd> silent;
  s_data::s_sounder_struct line = [] {
    s_data::s_sounder_struct l;
    l.samples.resize(3000, 3000);
    for (uint32_t i = 0; i < 3000; ++i)
      l.samples.data[i] = uint16_t(i % 1024);
    return l;
  }();
  int seconds = 0;
  int served_from = 0; // the second the server took its role
  int lines_put = 0;
  int lines_from = -1;
};

// What the stranger does with the connections it is offered.
enum class e_stranger : uint8_t { refuses, accepts_and_is_silent };

class held_by_a_stranger : public on_the_lan, public testing::WithParamInterface<e_stranger> {};

} // namespace

// A stranger announces once a second from the first second on, and never
// serves. The ship's station tries it, gives it up and takes its role; its
// lines reach the mate's client, which tried the stranger as well.
TEST_P(held_by_a_stranger, the_ships_station_serves_within_30_s_and_its_lines_reach_its_client) {
  announcing_from({strangers_host().address});
  if (GetParam() == e_stranger::accepts_and_is_silent)
    silent_at({strangers_host().address});
  start_server();
  s_lan_station& mate = add_client(1);
  ASSERT_TRUE(seconds_until([&] { return served_from != 0; }, 30)) << failure_text();
  // Held for three checks that heard only the stranger, which had failed it.
  EXPECT_GE(served_from, 18) << failure_text();
  // Meanwhile it said whom it waited for.
  const std::vector<std::wstring> awaited = (*server)->events.values(L"ridivi_awaited_server");
  ASSERT_FALSE(awaited.empty());
  EXPECT_EQ(awaited.front(), L"192.0.2.4");
  EXPECT_EQ(log.count("Network sharing: 192.0.2.4 announces a server but has not served this station"), 1u)
      << log.text();

  ASSERT_TRUE(seconds_until([&] { return served(mate); }, 15)) << failure_text();
  share_lines();
  for (int i = 0; i < 6; ++i)
    second();
  EXPECT_TRUE(holds_the_lines(mate)) << mate->packets.count(sc11) << " of " << lines_put - lines_from
                                     << " lines\n"
                                     << failure_text();
  EXPECT_EQ((*server)->events.count(L"ridivi_server_stopped"), 0u);
}

INSTANTIATE_TEST_SUITE_P(kinds, held_by_a_stranger,
                         testing::Values(e_stranger::refuses, e_stranger::accepts_and_is_silent),
                         [](const testing::TestParamInfo<e_stranger>& info) {
                           return info.param == e_stranger::refuses ? "refusing" : "accepting_and_silent";
                         });

// The mate's and the chart PC's stations have been served a while; then
// peers at twenty addresses behave as clients do, each connecting, asking
// for the state twice and connecting again every second. No served client
// loses its place, nor a line.
TEST_F(on_the_lan, twenty_addresses_churning_as_clients_cost_the_served_clients_no_line) {
  start_server();
  s_lan_station& mate = add_client(1);
  s_lan_station& chart = add_client(2);
  ASSERT_TRUE(seconds_until([&] { return served(mate) && served(chart); }, 30)) << failure_text();
  share_lines();
  for (unsigned ms = 0; ms < s_devices::s_ridivi_device::protection_earned_ms; ms += 1000)
    second();
  const std::vector<std::string> churners = stranger_addresses(20);
  std::vector<s_fd> sessions(churners.size());
  const bytes& request = golden_frames()[0].frame;
  for (int i = 0; i < 40; ++i) {
    second();
    {
      // The server may close a session at once: what is sent on it then is lost.
      const s_on_host on(strangers_host());
      for (size_t c = 0; c < churners.size(); ++c) {
        sessions[c] = connect_from(churners[c].c_str(), server->address().c_str(), server_port);
        for (int ask = 0; ask < 2 && sessions[c].get() >= 0; ++ask)
          ::send(sessions[c].get(), request.data(), request.size(), MSG_NOSIGNAL);
      }
    }
    ASSERT_TRUE(holds_the_lines(mate) && holds_the_lines(chart))
        << "second " << i << ": " << mate->packets.count(sc11) << " and " << chart->packets.count(sc11)
        << " of " << lines_put - lines_from << " lines\n"
        << failure_text();
  }
  EXPECT_EQ(mate->events.count(L"ridivi_client_stopped"), 0u) << failure_text();
  EXPECT_EQ(chart->events.count(L"ridivi_client_stopped"), 0u) << failure_text();
  for (const char* client : {"the oldest session of 192.0.2.2 ", "the oldest session of 192.0.2.3 "})
    EXPECT_EQ(log.count(client), 0u) << log.text();
}

// The mate's station has been served a while; peers at twenty addresses
// come and go as clients, each connecting, asking twice and connecting again
// every second. The chart PC, started amid the churn, is served within 15 s
// and keeps its place and its lines: the churners earn no protection, and a
// refusal does not make it give up the real server.
TEST_F(on_the_lan, a_client_started_amid_twenty_churning_addresses_is_served) {
  start_server();
  s_lan_station& mate = add_client(1);
  ASSERT_TRUE(seconds_until([&] { return served(mate); }, 30)) << failure_text();
  for (unsigned ms = 0; ms < s_devices::s_ridivi_device::protection_earned_ms; ms += 1000)
    second();
  const std::vector<std::string> churners = stranger_addresses(20);
  std::vector<s_fd> sessions(churners.size());
  const bytes& request = golden_frames()[0].frame;
  const auto churning_second = [&] {
    second();
    const s_on_host on(strangers_host());
    for (size_t c = 0; c < churners.size(); ++c) {
      sessions[c] = connect_from(churners[c].c_str(), server->address().c_str(), server_port);
      for (int ask = 0; ask < 2 && sessions[c].get() >= 0; ++ask)
        ::send(sessions[c].get(), request.data(), request.size(), MSG_NOSIGNAL);
    }
  };
  for (int i = 0; i < 3; ++i)
    churning_second();
  s_lan_station& chart = add_client(2);
  int seconds_to_serve = 0;
  for (; seconds_to_serve < 15 && !served(chart) && !HasFatalFailure(); ++seconds_to_serve)
    churning_second();
  ASSERT_TRUE(served(chart)) << failure_text();
  share_lines();
  for (int i = 0; i < 10; ++i) {
    churning_second();
    ASSERT_TRUE(holds_the_lines(chart)) << "second " << i << ": " << chart->packets.count(sc11) << " of "
                                        << lines_put - lines_from << " lines\n"
                                        << failure_text();
  }
  EXPECT_EQ(chart->events.count(L"ridivi_client_connected"), 1u) << failure_text();
  EXPECT_EQ(mate->events.count(L"ridivi_client_stopped"), 0u) << failure_text();
  EXPECT_EQ(log.count("the server 192.0.2.1 closed the connection before it sent its state"), 0u)
      << log.text();
}

// The mate's station is served, so the server's frames are on the group.
// Twelve strangers announce, accept connections and say nothing on them, and
// send junk from their addresses; half of them put a server's state on the
// group every second. A client starting among them is served by the ship's
// station within 15 s, and says it is connected only then: a state on the
// group serves nobody.
TEST_F(on_the_lan, a_client_among_twelve_silent_announcers_states_and_junk_is_served_within_15_s) {
  start_server();
  s_lan_station& mate = add_client(1);
  ASSERT_TRUE(seconds_until([&] { return served(mate); }, 30)) << failure_text();
  share_lines();
  const std::vector<std::string> strangers = stranger_addresses(12);
  announcing_from(strangers);
  silent_at(strangers);
  stranger_junk = junk();
  for (size_t i = 0; i < strangers.size(); i += 2)
    stating.insert(strangers[i]);
  for (int i = 0; i < 3; ++i)
    second();

  s_lan_station& chart = add_client(2);
  ASSERT_TRUE(seconds_until([&] { return served(chart); }, 15)) << failure_text();
  // By the ship's station: only it sends a state.
  EXPECT_TRUE(chart->packets.wait_for(sss1)) << failure_text();
  EXPECT_EQ(chart->events.values(L"ridivi_client_connected"), std::vector<std::wstring>{L"192.0.2.1"})
      << failure_text();
  EXPECT_EQ(log.count("Network sharing: connected to the server 192.0.2.1 port"),
            log.count("connected to the server"))
      << log.text();
  EXPECT_EQ(log.count("192.0.2.1 announces a server as well; 192.0.2.1"), 0u) << log.text();
  EXPECT_TRUE(holds_the_lines(mate)) << failure_text();
}

// An address is added to the ship's host while it serves, and its announces
// go out from there: the station knows the address for its own, warns of no
// other server and names none, and keeps serving its client.
TEST_F(on_the_lan, a_server_knows_an_address_added_to_its_host_for_its_own) {
  start_server();
  s_lan_station& mate = add_client(1);
  ASSERT_TRUE(seconds_until([&] { return served(mate); }, 30)) << failure_text();
  const std::string added = "192.0.2.50";
  ASSERT_TRUE(s_test::add_host_address(hosts[0], added));
  ASSERT_TRUE(s_test::run_on_host(hosts[0], "ip route replace 224.0.0.0/4 dev lan0 src " + added));
  // A period of its ticks: its next announce goes out from the new address
  // and comes back to its own reader.
  for (int i = 0; i < 3; ++i) {
    clock.advance(1000);
    server->tick(1000);
  }
  ASSERT_TRUE(ears[0]->heard(added, announce_bytes)) << failure_text();
  EXPECT_TRUE(eventually([&] {
    return log.count("announces from " + added + ", an address of this station") == 1;
  })) << log.text();
  // (The mate, which cannot know, is told of another announcer.)
  EXPECT_EQ(log.count("announces a server as well; this station keeps the server's role"), 0u) << log.text();
  EXPECT_EQ((*server)->events.count(L"ridivi_other_server"), 0u) << failure_text();
  EXPECT_EQ((*server)->events.count(L"ridivi_server_stopped"), 0u) << failure_text();
  EXPECT_EQ(mate->events.count(L"ridivi_client_stopped"), 0u) << failure_text();
  s_test::run_on_host(hosts[0], "ip route replace 224.0.0.0/4 dev lan0");
  s_test::run_on_host(hosts[0], "ip addr del " + added + "/24 dev lan0");
}
