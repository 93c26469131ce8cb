// Who serves whom on a LAN of real stations and up to a hundred peers of
// every behaviour, started in generated orders (tools/netns-run --lan): the
// ship's station, forced to serve with its own transceivers, at 192.0.2.1
// (its ping off and on again, and its sharing stopped, at generated
// moments); a second station forced to serve, with or without transceivers
// of its own, at 192.0.2.2; a fresh client at 192.0.2.3; peers at
// 192.0.2.100 and on. The test is every
// station's housekeeping thread and application, a tick a second of station
// time, moved on once what was sent has reached the stations (as in
// lan_test.cpp); the bounds are in station time.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <ostream>
#include <sstream>

#include "devices/fleetcast/tests/golden_frames.h"
#include "devices/fleetcast/tests/lan_property.h"
#include "devices/fleetcast/tests/lan_station.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace fleetcast_test;

namespace {

const uint32_t roles_line = fourcc('S', 'C', '1', 1);
// The second station numbers its lines from here: a line tells its server.
constexpr uint32_t second_lines_from = 1000000;

enum class e_peer : uint8_t {
  refusing,          // announces; nothing listens on its sessions port
  accepting_silent,  // announces, accepts connections, says nothing
  state_multicaster, // as accepting_silent, and multicasts a state a second
  churner,           // connects to the ship's station as clients do, again every second
  closing,           // announces, accepts connections and closes them before any state
};
enum class e_second : uint8_t { none, without_sounders, with_sounders };

struct s_roles_plan {
  e_second second = e_second::none;
  bool ship = true; // the ship's station takes part
  int ship_at = 0;
  int second_at = 0;
  int client_at = 0;
  std::vector<std::pair<e_peer, int>> peers; // each with the second it starts
  // When the ship's own transceivers first answer (at its start or before:
  // from its start).
  int ship_sounders_at = 0;
  // The ship's ping off, each from a second after served_by() for a number
  // of seconds; then its sharing stopped (its announces and lines end, its
  // sessions stay) at that second (none: -1).
  std::vector<std::pair<int, int>> pings_off;
  int sharing_stops_at = -1;
  // When a fresh client has a real server's lines at the latest: 15 s after
  // the last start, however many peers announce beside the servers.
  int served_by() const { return last_start() + 15; }
  int last_start() const {
    int last = std::max({ship ? ship_at : 0, client_at, ship ? ship_sounders_at : 0,
                         second == e_second::none ? 0 : second_at});
    for (const auto& peer : peers)
      last = std::max(last, peer.second);
    return last;
  }
  bool ping_off_at(int second) const {
    return std::any_of(pings_off.begin(), pings_off.end(), [&](const auto& off) {
      return second >= off.first && second < off.first + off.second;
    });
  }
  // Some station shares echo lines of its own.
  bool lines_shared() const { return ship || second == e_second::with_sounders; }
  int end() const {
    int end = served_by();
    for (const auto& [from, length] : pings_off)
      end = std::max(end, from + length);
    return std::max(end, sharing_stops_at + stop_told_within) + 10;
  }
  // A client whose server's announces and lines have stopped, its
  // connection up, gives it up within two checks.
  static constexpr int stop_told_within = 20;
  // A station forced to serve without transceivers of its own takes the
  // role this long after the last stranger came at the latest.
  static constexpr int role_within = 30;
};

void showValue(const s_roles_plan& plan, std::ostream& os) {
  static const char* const peer_names[] = {"refusing", "accepting_silent", "state_multicaster", "churner",
                                           "closing"};
  static const char* const second_names[] = {"none", "forced_without_sounders", "forced_with_sounders"};
  if (plan.ship)
    os << "ship at " << plan.ship_at << " s, its transceivers at "
       << std::max(plan.ship_at, plan.ship_sounders_at) << " s";
  else
    os << "no ship";
  os << ", second " << second_names[int(plan.second)] << " at " << plan.second_at << " s, client at "
     << plan.client_at << " s";
  for (const auto& [from, length] : plan.pings_off)
    os << ", ship's ping off at " << from << " s for " << length << " s";
  if (plan.sharing_stops_at >= 0)
    os << ", ship's sharing stopped at " << plan.sharing_stops_at << " s";
  os << ", " << plan.peers.size() << " peers:";
  for (const auto& [peer, at] : plan.peers)
    os << ' ' << peer_names[int(peer)] << '@' << at;
}

rc::Gen<s_roles_plan> roles_plans() {
  return rc::gen::exec([] {
    s_roles_plan plan;
    plan.second = *rc::gen::element(e_second::none, e_second::without_sounders, e_second::with_sounders);
    plan.ship_at = *rc::gen::inRange(0, 8);
    plan.second_at = *rc::gen::inRange(0, 8);
    plan.client_at = *rc::gen::inRange(0, 8);
    // Without the ship, a second station forced to serve.
    plan.ship = plan.second == e_second::none || *rc::gen::inRange(0, 4) != 0;
    const int peers = *rc::gen::oneOf(rc::gen::inRange(0, 13), rc::gen::inRange(13, 101));
    for (int i = 0; i < peers; ++i)
      plan.peers.emplace_back(*rc::gen::element(e_peer::refusing, e_peer::accepting_silent,
                                                e_peer::state_multicaster, e_peer::churner, e_peer::closing),
                              *rc::gen::inRange(0, 8));
    if (!plan.ship)
      return plan;
    // Pauses up to its lines' longest loss limit, and ping off longer.
    int at = plan.served_by();
    for (int n = *rc::gen::inRange(0, 3); n > 0; --n) {
      at += *rc::gen::inRange(1, 10);
      const int length = *rc::gen::oneOf(rc::gen::inRange(1, 13), rc::gen::inRange(13, 40));
      plan.pings_off.emplace_back(at, length);
      at += length;
    }
    if (*rc::gen::inRange(0, 3) == 0)
      plan.sharing_stops_at = at + *rc::gen::inRange(1, 10);
    return plan;
  });
}

// A station forced to serve, run as its application runs it: every state
// request answered; with transceivers of its own, told so, and ten lines a
// second while it serves (it pings only then).
struct s_forced_station {
  s_forced_station(const s_lan_host& host, s_ear& ear, bool sounders, uint32_t first_line,
                   const s_devices::i_ms_clock& clock)
      : station(std::make_unique<s_lan_station>(host, ear, true, true, clock)), sounders(sounders),
        next_line(first_line) {
    s_variant own;
    own.set_bool(sounders);
    (*station)->device->set_param(L"own_sounders", &own);
    EXPECT_TRUE(station->begin_work());
    answer = std::make_unique<s_state_answer>(**station);
  }
  bool serving() {
    s_event_log& events = (*station)->events;
    return events.count(L"ridivi_server_started") > events.count(L"ridivi_server_stopped");
  }
  // Its own transceivers answer from now on, as its application tells it.
  void power_on() {
    s_variant own;
    own.set_bool(true);
    (*station)->device->set_param(L"own_sounders", &own);
    sounders = true;
    clients_before = (*station)->events.count(L"ridivi_client_started");
    stops_before = (*station)->events.count(L"ridivi_server_stopped");
  }

  std::unique_ptr<s_lan_station> station;
  std::unique_ptr<s_state_answer> answer;
  bool sounders;
  bool stopped = false;   // its sharing stopped: no announce, no line
  int serving_since = -1; // the second it was first seen serving
  uint32_t next_line;
  size_t lines_put = 0;
  // Before its own transceivers answered: as another's client, or serving
  // nothing.
  size_t clients_before = 0;
  size_t stops_before = 0;
};

class roles_on_the_lan {
public:
  explicit roles_on_the_lan(const s_roles_plan& plan) : m_plan(plan) {
    for (size_t host = 0; host < 3; ++host)
      m_ears.push_back(std::make_unique<s_ear>(m_hosts[host]));
    const s_on_host on(m_hosts[3]);
    m_marker_sender = std::make_unique<s_group_sender>(m_hosts[3].address.c_str());
    m_line.samples.resize(3000, 3000);
  }
  ~roles_on_the_lan() {
    // Stations first: their threads log into the capture.
    m_client.reset();
    m_second.reset();
    m_ship.reset();
    for (const std::string& address : m_peer_addresses)
      s_test::run_on_host(m_hosts[3], "ip addr del " + address + "/24 dev lan0");
  }

  // Runs the plan to 10 s past its client's bound, checking the invariants at
  // every second; the first broken one is the failure's text (empty: none).
  std::string run() {
    const int end = m_plan.end();
    for (m_now = 0; m_now <= end; ++m_now) {
      start_what_is_due();
      if (!second())
        return "the LAN did not settle at " + std::to_string(m_now) + " s\n" + story();
      const std::string broken = broken_invariant();
      if (!broken.empty())
        return "at " + std::to_string(m_now) + " s: " + broken + "\n" + story();
    }
    return {};
  }

private:
  void start_what_is_due() {
    if (m_plan.ship && m_now == m_plan.ship_at)
      m_ship = std::make_unique<s_forced_station>(m_hosts[0], *m_ears[0],
                                                  m_plan.ship_sounders_at <= m_plan.ship_at, 0, m_clock);
    if (m_ship && !m_ship->sounders && m_now == m_plan.ship_sounders_at)
      m_ship->power_on();
    if (m_ship && m_now == m_plan.sharing_stops_at) {
      const s_on_host on(m_hosts[0]);
      (**m_ship->station).device->set_param(L"stop", nullptr);
      m_ship->stopped = true;
      m_stops_when_stopped = m_client ? (**m_client).events.count(L"ridivi_client_stopped") : 0;
    }
    if (m_plan.second != e_second::none && m_now == m_plan.second_at)
      m_second = std::make_unique<s_forced_station>(
          m_hosts[1], *m_ears[1], m_plan.second == e_second::with_sounders, second_lines_from, m_clock);
    if (m_now == m_plan.client_at) {
      m_client = std::make_unique<s_lan_station>(m_hosts[2], *m_ears[2], false, false, m_clock);
      EXPECT_TRUE(m_client->begin_work());
    }
    for (size_t i = 0; i < m_plan.peers.size(); ++i)
      if (m_plan.peers[i].second == m_now)
        start_peer(i);
  }

  void start_peer(size_t index) {
    const std::string address = "192.0.2." + std::to_string(100 + index);
    EXPECT_TRUE(s_test::run_on_host(m_hosts[3], "ip addr replace " + address + "/24 dev lan0"));
    m_peer_addresses.push_back(address);
    const s_on_host on(m_hosts[3]);
    s_peer peer{m_plan.peers[index].first, address, nullptr, s_fd(), s_fd()};
    if (peer.kind != e_peer::churner)
      peer.announcer = std::make_unique<s_group_sender>(address.c_str());
    if (peer.kind == e_peer::accepting_silent || peer.kind == e_peer::state_multicaster ||
        peer.kind == e_peer::closing)
      peer.listener = listen_at(address.c_str(), server_port);
    m_peers.push_back(std::move(peer));
  }

  // One second of station time: the peers' announces, states and sessions,
  // every station's tick, the lines of those that serve with transceivers
  // of their own, the answers to the requests taken, then the group drained
  // up to a marker on every station's host.
  bool second() {
    static const bytes state = frame_of([] {
      s_data::s_server_state_struct s;
      s.mode = 2;
      s.gate = 1;
      return protocol_test::make_with(fourcc("SSS1"), s);
    }());
    {
      const s_on_host on(m_hosts[3]);
      for (s_peer& peer : m_peers) {
        if (peer.announcer)
          peer.announcer->send(announce_bytes);
        if (peer.kind == e_peer::state_multicaster)
          peer.announcer->send(state);
        if (peer.kind == e_peer::closing)
          while (accept_within(peer.listener, 0).get() >= 0) {
          }
        if (peer.kind == e_peer::churner && m_ship) {
          peer.session = connect_from(peer.address.c_str(), m_hosts[0].address.c_str(), server_port);
          for (int ask = 0; ask < 2 && peer.session.get() >= 0; ++ask)
            ::send(peer.session.get(), golden_frames()[0].frame.data(), golden_frames()[0].frame.size(),
                   MSG_NOSIGNAL);
        }
      }
    }
    m_clock.advance(1000);
    for (s_lan_station* st : stations())
      if (!tick(*st))
        return false;
    for (s_forced_station* forced : {m_ship.get(), m_second.get()})
      if (forced && forced->sounders && forced->serving() && !forced->stopped &&
          !(forced == m_ship.get() && m_plan.ping_off_at(m_now)))
        for (int n = 0; n < 10; ++n) {
          m_line.serial_number = forced->next_line++;
          ++forced->lines_put;
          if (forced == m_ship.get() && n == 0)
            m_ship_line_seconds.push_back(m_now);
          (**forced->station).store->put_data(s_proto::packet_type::sc1(1), m_line, 0);
        }
    return answers_heard() && marker_heard();
  }

  // A tick, and the connection it started made or refused; a client whose
  // connection is made has the state soon after its request.
  bool tick(s_lan_station& st) {
    const size_t started = st->events.count(L"ridivi_client_started");
    const size_t stopped = st->events.count(L"ridivi_client_stopped");
    st.tick(1000);
    if (st->events.count(L"ridivi_client_started") > started && !st.connection_settled(stopped))
      return false;
    for (s_forced_station* forced : {m_ship.get(), m_second.get()})
      if (forced && forced->serving() && !st->events.connected() &&
          st.connected_to(forced->station->address()))
        eventually([&] { return st->events.connected(); }, 3);
    return true;
  }

  // Every request a forced station has taken is answered. The answers go to
  // the group only while a session is up (a churner's may be gone): the
  // marker that follows is what the hosts wait for.
  bool answers_heard() {
    for (s_forced_station* forced : {m_ship.get(), m_second.get()}) {
      if (!forced)
        continue;
      s_station& st = **forced->station;
      if (!eventually([&] { return st.packets.count(sss1) >= st.packets.count(ssr1); }))
        return false;
    }
    return true;
  }

  bool marker_heard() {
    const bytes marker = {0x4D, uint8_t(m_now), uint8_t(m_now >> 8)};
    {
      const s_on_host on(m_hosts[3]);
      m_marker_sender->send(marker);
    }
    for (auto& ear : m_ears)
      if (!ear->heard(m_hosts[3].address, marker))
        return false;
    return true;
  }

  std::string broken_invariant() {
    for (s_forced_station* forced : {m_ship.get(), m_second.get()})
      if (forced && forced->serving_since < 0 && forced->serving())
        forced->serving_since = m_now;
    for (s_forced_station* forced : {m_ship.get(), m_second.get()}) {
      if (!forced || !forced->sounders)
        continue;
      s_event_log& events = (**forced->station).events;
      const std::string who = forced->station->address();
      std::vector<std::wstring> named = events.values(L"ridivi_other_server");
      std::sort(named.begin(), named.end());
      if (std::adjacent_find(named.begin(), named.end()) != named.end())
        return who + " named another server twice";
      if (events.count(L"ridivi_client_started") != forced->clients_before)
        return who + ", forced with its own transceivers, became a client";
      if (events.count(L"ridivi_server_stopped") != forced->stops_before)
        return who + ", forced with its own transceivers, stopped serving";
      const int start = forced == m_ship.get() ? m_plan.ship_at : m_plan.second_at;
      const bool late = forced == m_ship.get() && m_plan.ship_sounders_at > m_plan.ship_at;
      const int since = late ? m_plan.ship_sounders_at : start;
      if (m_now >= since + (late ? 15 : 2) && !forced->serving())
        return who + ", forced with its own transceivers, does not serve " +
               (late ? "15 s after they answered" : "2 s after its start");
      // Serving them, it is no other station's client: it draws no other
      // station's lines under its captions.
      if (forced->serving() && events.connected())
        return who + ", serving its own transceivers, is connected to another server";
      // The other forced station, both serving and it announcing for two
      // periods of announces, is named on its screen.
      s_forced_station* other = forced == m_ship.get() ? m_second.get() : m_ship.get();
      if (other && !other->stopped && other->serving_since >= 0 && forced->serving_since >= 0 &&
          m_now >= std::max(other->serving_since, forced->serving_since) + 7) {
        const std::string address = other->station->address();
        if (std::find(named.begin(), named.end(), std::wstring(address.begin(), address.end())) ==
            named.end())
          return who + " serves beside " + address + " and has not named it";
      }
    }
    // Without the ship, a station forced to serve without transceivers of
    // its own is held by the strangers a while at most.
    if (!m_plan.ship && m_plan.second == e_second::without_sounders &&
        m_now >= m_plan.last_start() + s_roles_plan::role_within && !m_second->serving())
      return "the second station, forced without transceivers, does not serve " +
             std::to_string(s_roles_plan::role_within) + " s after the last start";
    if (!m_client)
      return {};
    s_station& client = **m_client;
    const size_t lines = client.packets.count(roles_line);
    m_client_lines.push_back(lines);
    // Saying it is connected, it has lines, or says it has none. The device
    // counts a line before its store hands it on: one it has told may still
    // be on its way to the store's listeners.
    const size_t quiet = size_t(silence_allowed());
    if (client.events.connected() &&
        client.events.last_of({L"ridivi_client_lines", L"ridivi_client_no_lines",
                               L"ridivi_client_connected"}) != L"ridivi_client_no_lines" &&
        seconds_connected(client.events) >= int(quiet) + 1 && m_client_lines.size() > quiet &&
        !eventually([&, before = m_client_lines[m_client_lines.size() - quiet - 1]] {
          return client.packets.count(roles_line) != before;
        }))
      return "the client says it is connected and has had no line for " + std::to_string(quiet) +
             " s, without saying so";
    if (m_plan.lines_shared() && m_now == m_plan.served_by() && (lines == 0 || !client.events.connected()))
      return "the client draws no server's lines in time";
    if (m_served_from < 0 && lines > 0 && client.events.connected()) {
      m_served_from = m_now;
      m_stops_then = client.events.count(L"ridivi_client_stopped");
      m_server = client.packets.last<s_data::s_sounder_struct>(roles_line).serial_number >= second_lines_from
                     ? m_second.get()
                     : m_ship.get();
      m_lines_then = lines;
      m_put_then = m_server->lines_put;
    }
    if (m_served_from >= 0 && m_server->stopped) {
      // Its server's announces and lines stopped, its connection up.
      if (m_now >= m_plan.sharing_stops_at + s_roles_plan::stop_told_within &&
          client.events.count(L"ridivi_client_stopped") == m_stops_when_stopped)
        return "the client keeps a server whose announces and lines stopped " +
               std::to_string(s_roles_plan::stop_told_within) + " s ago";
    } else if (m_served_from >= 0) {
      // Up and announcing, with its ping off or on: kept, and every line
      // it sent drawn.
      if (client.events.count(L"ridivi_client_stopped") != m_stops_then)
        return "the served client lost its server";
      const size_t owed = m_server->lines_put - m_put_then;
      if (!eventually([&] { return client.packets.count(roles_line) - m_lines_then >= owed; }))
        return "the served client lost lines: " +
               std::to_string(client.packets.count(roles_line) - m_lines_then) + " of " +
               std::to_string(owed);
    }
    return {};
  }

  // How long a client may go without a line before it says so: three of
  // the longest gaps between the ship's recent seconds with lines (a ping
  // off a while is a slower pace), 3 s at least, 12 s at most, and a tick.
  // The second station's lines come every second.
  int silence_allowed() const {
    int longest = 1;
    const size_t n = m_ship_line_seconds.size();
    for (size_t i = n > 33 ? n - 32 : 1; i < n; ++i)
      longest = std::max(longest, m_ship_line_seconds[i] - m_ship_line_seconds[i - 1]);
    return std::clamp(3 * longest, 3, 12) + 1;
  }

  // Seconds since the client's last "connected", counted in its ticks seen.
  int seconds_connected(s_event_log& events) {
    const size_t connects = events.count(L"ridivi_client_connected");
    if (connects != m_connects_seen) {
      m_connects_seen = connects;
      m_connected_at = m_now;
    }
    return m_now - m_connected_at;
  }

  std::vector<s_lan_station*> stations() {
    std::vector<s_lan_station*> all;
    if (m_ship)
      all.push_back(m_ship->station.get());
    if (m_second)
      all.push_back(m_second->station.get());
    if (m_client)
      all.push_back(m_client.get());
    return all;
  }

  std::string story() {
    std::ostringstream text;
    showValue(m_plan, text);
    for (s_lan_station* st : stations())
      text << '\n' << st->address() << ":\n" << (*st)->events.text();
    text << "log:\n" << m_log.text();
    return text.str();
  }

  struct s_peer {
    e_peer kind;
    std::string address;
    std::unique_ptr<s_group_sender> announcer;
    s_fd listener;
    s_fd session;
  };

  const s_roles_plan m_plan;
  s_test::s_log_capture m_log; // outlives the stations, whose threads log
  s_test_clock m_clock;
  const std::vector<s_lan_host> m_hosts = s_test::lan_hosts();
  std::vector<std::unique_ptr<s_ear>> m_ears; // made before the stations; outlive them
  std::unique_ptr<s_group_sender> m_marker_sender;
  std::vector<std::string> m_peer_addresses;
  std::vector<s_peer> m_peers;
  std::unique_ptr<s_forced_station> m_ship;
  std::unique_ptr<s_forced_station> m_second;
  std::unique_ptr<s_lan_station> m_client;
  s_data::s_sounder_struct m_line;
  int m_now = 0;
  std::vector<size_t> m_client_lines;   // the client's lines at each second
  std::vector<int> m_ship_line_seconds; // the seconds the ship put lines
  size_t m_connects_seen = 0;
  int m_connected_at = 0;
  int m_served_from = -1; // the second the client first had lines
  size_t m_stops_then = 0;
  s_forced_station* m_server = nullptr;
  size_t m_lines_then = 0;
  size_t m_put_then = 0;
  size_t m_stops_when_stopped = 0; // the client's stops when the ship's sharing stopped
};

// The ship's station forced to serve, its own transceivers coming up at any
// moment of the plan: before or after another forced station with its own
// serves, and before or after it became that station's client.
rc::Gen<s_roles_plan> late_transceiver_plans() {
  return rc::gen::exec([] {
    s_roles_plan plan;
    plan.second = *rc::gen::element(e_second::with_sounders, e_second::without_sounders);
    plan.ship_at = *rc::gen::inRange(0, 8);
    plan.second_at = *rc::gen::inRange(0, 8);
    plan.client_at = *rc::gen::inRange(0, 8);
    plan.ship_sounders_at = plan.ship_at + *rc::gen::inRange(1, 25);
    const int peers = *rc::gen::inRange(0, 4);
    for (int i = 0; i < peers; ++i)
      plan.peers.emplace_back(*rc::gen::element(e_peer::refusing, e_peer::accepting_silent),
                              *rc::gen::inRange(0, 8));
    return plan;
  });
}

} // namespace

// A forced station with its own answering transceivers serves them from its
// start, never becomes a client and names the other forced station that
// serves beside it; without the ship, a station forced to serve without
// transceivers takes the role within 30 s of the last start; a client that
// says it is connected receives lines or says it does not; a fresh client
// draws a real server's lines within 15 s of the last start, among up to a
// hundred peers; a served client keeps a server that is up and announcing
// and loses none of its lines, whatever the peers do and however long the
// server's ping is off; and it gives up a server whose announces and lines
// have stopped while its connection stays up. Each case runs a minute or
// more of station time on the LAN, so the property takes fewer cases than
// the default.
TEST(roles_on_a_lan, forced_stations_serve_their_own_and_clients_say_what_they_get) {
  ASSERT_TRUE(s_test::inside_private_lan())
      << "LAN tests run only inside tools/netns-run --lan (ctest does that)";
  ASSERT_GE(s_test::lan_hosts().size(), 4u);
  check_lan_property("roles_on_a_lan/forced_stations_serve_their_own_and_clients_say_what_they_get", 12, [] {
    const s_roles_plan plan = *roles_plans();
    const std::string broken = roles_on_the_lan(plan).run();
    if (!broken.empty())
      RC_FAIL(broken);
  });
}

// A station forced to serve whose own transceivers first answer later, as a
// client of another forced station or serving nothing: it serves them
// within 15 s of their answer and, serving them, takes no other station's
// lines; the other invariants hold as for a station that has them from its
// start.
TEST(roles_on_a_lan, a_forced_station_serves_its_own_once_they_answer_whenever_that_is) {
  ASSERT_TRUE(s_test::inside_private_lan())
      << "LAN tests run only inside tools/netns-run --lan (ctest does that)";
  ASSERT_GE(s_test::lan_hosts().size(), 4u);
  check_lan_property("roles_on_a_lan/a_forced_station_serves_its_own_once_they_answer_whenever_that_is", 8,
                     [] {
                       const s_roles_plan plan = *late_transceiver_plans();
                       const std::string broken = roles_on_the_lan(plan).run();
                       if (!broken.empty())
                         RC_FAIL(broken);
                     });
}

// A case the property found: the ship's ping back after 27 s off, among
// 21 peers of every kind; at the second its lines came back the client had
// told them while its store still handed the first on. Its lines are given
// the time to arrive before it is judged to have none.
TEST(roles_on_a_lan, a_client_whose_servers_ping_comes_back_tells_its_lines_as_they_arrive) {
  ASSERT_TRUE(s_test::inside_private_lan())
      << "LAN tests run only inside tools/netns-run --lan (ctest does that)";
  ASSERT_GE(s_test::lan_hosts().size(), 4u);
  s_roles_plan plan;
  plan.ship_at = 4;
  plan.ship_sounders_at = 4;
  plan.client_at = 3;
  plan.pings_off = {{27, 27}, {63, 1}};
  using p = e_peer;
  plan.peers = {{p::churner, 5},           {p::churner, 4},          {p::state_multicaster, 0},
                {p::closing, 1},           {p::refusing, 6},         {p::accepting_silent, 7},
                {p::state_multicaster, 3}, {p::refusing, 3},         {p::refusing, 3},
                {p::churner, 6},           {p::closing, 1},          {p::refusing, 1},
                {p::closing, 4},           {p::closing, 5},          {p::churner, 6},
                {p::refusing, 2},          {p::accepting_silent, 5}, {p::refusing, 1},
                {p::closing, 0},           {p::accepting_silent, 3}, {p::refusing, 3}};
  const std::string broken = roles_on_the_lan(plan).run();
  EXPECT_TRUE(broken.empty()) << broken;
}
