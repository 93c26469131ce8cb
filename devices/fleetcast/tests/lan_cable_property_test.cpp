// A client's cable pulled and put back on the LAN of tools/netns-run --lan:
// the ship's station, forced to serve with its own transceivers, at
// 192.0.2.1, its client at 192.0.2.2, whose port leaves the switch for the
// pull. The test is both stations' housekeeping threads (a tick a second)
// and the ship's application (state requests answered, its transceivers'
// lines put in its store at their pings), on a station clock moved in
// tenths of a second. While the cable is in, the clock moves only once the
// client's host has heard all the ship was given: its lines since the client
// was served, by their serial numbers, and its announces, which leave behind
// everything the ship queued before them. The bounds are in station time.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <set>
#include <sstream>

#include "devices/fleetcast/s_line_pace.h"
#include "devices/fleetcast/tests/lan_property.h"
#include "devices/fleetcast/tests/lan_station.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace fleetcast_test;
using s_core::s_devices::s_line_pace;

namespace {

const uint32_t pull_line = fourcc('S', 'C', '1', 1);
constexpr unsigned pull_step_ms = 100;
constexpr unsigned pull_tick_ms = 1000;
// A client checks its server every 6 s: a pull shorter than that is short.
constexpr unsigned pull_check_ms = 6000;
// How long, in wall time, what was sent over TCP may take to arrive: after a
// pull the kernel retransmits on its doubling timer, so bytes held behind a
// pull that lasted some seconds of wall time (more on a loaded machine) come
// up to as long again after the cable is back.
constexpr int tcp_catch_up_s = 30;

struct s_pull_plan {
  unsigned period_ms = 0; // the ship's transceivers ping together, every period
  unsigned per_ping = 0;  // lines a ping brings
  unsigned pull_ms = 0;
  // The cable is back this long after one of the client's checks (before it,
  // when negative), some seconds after its first lines.
  int back_after_check_ms = 0;
};

void showValue(const s_pull_plan& plan, std::ostream& os) {
  os << "pings every " << plan.period_ms << " ms, " << plan.per_ping << " lines each; cable pulled for "
     << plan.pull_ms << " ms, back " << plan.back_after_check_ms << " ms after a check";
}

s_pull_plan pull_plan() {
  s_pull_plan plan;
  plan.period_ms = *rc::gen::inRange(1u, 26u) * pull_step_ms;
  plan.per_ping = *rc::gen::inRange(1u, 5u);
  plan.back_after_check_ms = *rc::gen::inRange(-10, 11) * int(pull_step_ms);
  // Brief pulls, pulls of several seconds that may hide both announces a
  // check goes by, and pulls longer than a check.
  plan.pull_ms =
      *rc::gen::oneOf(rc::gen::inRange(5u, 40u), rc::gen::inRange(40u, pull_check_ms / pull_step_ms),
                      rc::gen::inRange(pull_check_ms / pull_step_ms, 110u)) *
      pull_step_ms;
  return plan;
}

// Each case its whole range: the LAN's cases are few.
rc::Gen<s_pull_plan> pull_plans() {
  return rc::gen::resize(100, rc::gen::exec(pull_plan));
}

class s_cable_lan {
public:
  explicit s_cable_lan(const s_pull_plan& plan) : m_plan(plan) {
    for (size_t host = 0; host < 2; ++host)
      m_ears.push_back(std::make_unique<s_ear>(m_hosts[host]));
    m_ship = std::make_unique<s_lan_station>(m_hosts[0], *m_ears[0], true, true, m_clock);
    s_variant own;
    own.set_bool(true);
    (*m_ship)->device->set_param(L"own_sounders", &own);
    m_begun = m_ship->begin_work();
    m_answer = std::make_unique<s_state_answer>(**m_ship);
    m_client = std::make_unique<s_lan_station>(m_hosts[1], *m_ears[1], false, false, m_clock);
    m_begun = m_client->begin_work() && m_begun;
    m_line.samples.resize(3000, 3000);
  }
  ~s_cable_lan() {
    if (!m_cable_in)
      plug(true);
    m_client.reset();
    m_answer.reset();
    m_ship.reset();
  }

  // The plan, step by step, to 15 s after the cable is back: the first
  // broken invariant's text, or empty.
  std::string run() {
    if (!m_begun)
      return "a station could not listen to the group";
    for (m_now = int(pull_step_ms); m_back_at == 0 || m_now <= m_back_at + 15000; m_now += pull_step_ms) {
      if (m_now > 60000)
        return "the client was not served in time for the pull\n" + story();
      const std::string broken = step();
      if (!broken.empty())
        return "at " + std::to_string(m_now) + " ms: " + broken + "\n" + story();
    }
    return last_checks();
  }

private:
  std::string step() {
    m_clock.advance(pull_step_ms);
    if (m_pull_due != 0 && m_pull_from == 0 && m_now >= m_pull_due) {
      m_pull_from = m_now;
      if (!plug(false))
        return "the cable could not be pulled";
    }
    if (m_pull_from != 0 && m_back_at == 0 && m_now >= m_pull_from + int(m_plan.pull_ms)) {
      m_back_at = m_now;
      if (!plug(true))
        return "the cable could not be put back";
    }
    // The ship pings from its start; its lines go out while it has a client.
    if (m_now % int(m_plan.period_ms) == 0) {
      const uint32_t first = m_serial;
      for (unsigned n = 0; n < m_plan.per_ping; ++n) {
        m_line.serial_number = m_serial++;
        (*m_ship)->store->put_data(s_proto::packet_type::sc1(1), m_line, 0);
      }
      // Owed once the client is served, while the cable is in. After a long
      // pull the client may have let its server go: its lines then come
      // once it is served again.
      if (m_served_at >= 0 && m_cable_in && (m_back_at == 0 || m_plan.pull_ms < pull_check_ms)) {
        for (uint32_t serial = first; serial != m_serial; ++serial)
          m_owed.push_back(serial);
        const std::string lost = owed_lines_came();
        if (!lost.empty())
          return lost;
        if (m_pull_from == 0)
          m_last_line_at = m_now;
      }
    }
    if (m_now % pull_tick_ms == 0)
      return second();
    return {};
  }

  // The newest line owed has come, and with it every one owed before: the
  // ship's lines leave in order on one path, so one missing was lost.
  std::string owed_lines_came() {
    const uint32_t newest = m_owed.back();
    if (!eventually([&] { return held().count(newest) != 0; }, tcp_catch_up_s))
      return "the line " + std::to_string(newest) + ", sent with the cable in, did not come";
    const std::set<uint32_t> came = held();
    std::string lost;
    for (uint32_t serial : m_owed)
      if (came.count(serial) == 0)
        lost += " " + std::to_string(serial);
    return lost.empty() ? std::string() : "lines sent with the cable in were lost:" + lost;
  }

  // The serial numbers of the ship's lines in the client's store.
  std::set<uint32_t> held() {
    std::set<uint32_t> serials;
    client().packets.each<s_data::s_sounder_struct>(
        pull_line, [&](const s_data::s_sounder_struct& line) { serials.insert(line.serial_number); });
    return serials;
  }

  std::string second() {
    m_ship->tick(pull_tick_ms);
    s_station& ship = **m_ship;
    // Serving from its first tick, the ship announces at every third one
    // after it, behind whatever it has queued for the group.
    if (m_ship_serving_ticks >= 0)
      ++m_ship_serving_ticks;
    else if (ship.events.count(L"ridivi_server_started") > 0)
      m_ship_serving_ticks = 0;
    const int announce_ticks = int(s_devices::s_ridivi_device::announce_period_ms / pull_tick_ms);
    if (m_cable_in && m_ship_serving_ticks > 0 && m_ship_serving_ticks % announce_ticks == 0)
      ++m_announces_owed;
    if (!eventually([&] { return ship.packets.count(sss1) >= ship.packets.count(ssr1); }, tcp_catch_up_s))
      return "the ship's state requests were not answered";
    if (m_cable_in) {
      // What the ship sent has reached the client, and what the client sent
      // has reached the ship (after a pull its requests come again late).
      if (!m_client->ear().heard_announces(m_hosts[0].address, m_announces_owed))
        return "the ship's announce " + std::to_string(m_announces_owed) + " did not reach the client";
      if (!eventually(
              [&] {
                for (const s_test::s_tcp_socket& s :
                     s_test::tcp_sockets_toward(m_client->host(), server_port))
                  if (s.unacknowledged != 0)
                    return false;
                return true;
              },
              tcp_catch_up_s))
        return "the client's requests did not reach the ship";
    }
    const size_t told = client().events.count(L"ridivi_client_no_lines");
    const size_t started = client().events.count(L"ridivi_client_started");
    const size_t stopped = client().events.count(L"ridivi_client_stopped");
    m_client->tick(pull_tick_ms);
    if (client().events.count(L"ridivi_client_started") > started && !m_client->connection_settled(stopped))
      return "the client's connection did not settle";
    if (m_served_at < 0 && client().events.connected()) {
      m_served_at = m_now;
      m_stops_then = client().events.count(L"ridivi_client_stopped");
      // The client checks at every sixth of its ticks, one a second from 1 s on.
      const int earliest = m_now + 8000 + int(m_plan.pull_ms) + 1000;
      const int check = (earliest + int(pull_check_ms) - 1) / int(pull_check_ms) * int(pull_check_ms);
      m_pull_due = check + m_plan.back_after_check_ms - int(m_plan.pull_ms);
    }
    if (client().events.count(L"ridivi_client_no_lines") > told && m_told_at < 0)
      m_told_at = m_now;
    return judged();
  }

  // The loss is told only once the lines stop, a tick at most after three of
  // their periods (within the floor and ceiling); a short pull costs no
  // connection.
  std::string judged() {
    if (m_served_at < 0)
      return {};
    const int limit = int(
        std::clamp(s_line_pace::periods * m_plan.period_ms, s_line_pace::floor_ms, s_line_pace::ceiling_ms));
    if (m_told_at >= 0 && m_pull_from == 0)
      return "the loss was told while the lines came";
    if (m_told_at >= 0 && m_told_at < m_last_line_at + limit)
      return "the loss was told " + std::to_string(m_told_at - m_last_line_at) + " ms after the last line";
    if (m_told_at < 0 && m_pull_from != 0 && m_back_at == 0 &&
        m_now >= m_last_line_at + limit + int(pull_tick_ms))
      return "no loss told " + std::to_string(m_now - m_last_line_at) + " ms after the last line";
    if (m_plan.pull_ms < pull_check_ms && client().events.count(L"ridivi_client_stopped") != m_stops_then)
      return "a short pull cost the connection";
    return {};
  }

  // Every line owed has come (each ping's were checked as they went).
  std::string last_checks() {
    if (m_plan.pull_ms >= pull_check_ms)
      return {};
    if (client().events.last_of({L"ridivi_client_lines", L"ridivi_client_no_lines"}) ==
        L"ridivi_client_no_lines")
      return "the client still says it has no lines\n" + story();
    return {};
  }

  // The client's port on the switch, the host's second.
  bool plug(bool in) {
    m_cable_in = in;
    return std::system(in ? "ip link set kvrh2 master kvrlan" : "ip link set kvrh2 nomaster") == 0;
  }

  s_station& client() { return **m_client; }

  std::string story() {
    std::ostringstream text;
    showValue(m_plan, text);
    text << "\nserved at " << m_served_at << ", last line " << m_last_line_at << ", pulled " << m_pull_from
         << ", back " << m_back_at << ", told " << m_told_at << "; " << m_owed.size() << " lines owed, "
         << held().size() << " came\nship:\n"
         << (*m_ship)->events.text() << "client:\n"
         << client().events.text() << "log:\n"
         << m_log.text();
    return text.str();
  }

  const s_pull_plan m_plan;
  s_test::s_log_capture m_log; // outlives the stations, whose threads log
  s_test_clock m_clock;
  const std::vector<s_lan_host> m_hosts = s_test::lan_hosts();
  std::vector<std::unique_ptr<s_ear>> m_ears; // made before the stations; outlive them
  std::unique_ptr<s_lan_station> m_ship;
  std::unique_ptr<s_state_answer> m_answer;
  std::unique_ptr<s_lan_station> m_client;
  s_data::s_sounder_struct m_line;
  bool m_begun = false;
  int m_now = 0;
  int m_served_at = -1;
  size_t m_stops_then = 0;
  int m_last_line_at = 0; // the last ping whose lines reached the client before the pull
  int m_pull_due = 0;
  int m_pull_from = 0;
  int m_back_at = 0;
  int m_told_at = -1;
  bool m_cable_in = true;
  uint32_t m_serial = 0;
  std::vector<uint32_t> m_owed;  // serial numbers of the lines the client is to hold
  int m_ship_serving_ticks = -1; // the ship's ticks since it began to serve
  size_t m_announces_owed = 0;   // announces sent with the cable in
};

} // namespace

// Whatever the ship's ping period and however long the client's cable is
// pulled: the client tells the loss of the lines a tick at most after three
// periods of them (within the floor and ceiling), never while they come; a
// pull shorter than its check keeps its connection, and every line sent once
// the cable is back is drawn. Each case runs about forty seconds of station
// time in tenths, so the property takes fewer cases than the default.
TEST(cable_on_a_lan, a_client_tells_the_loss_by_its_lines_and_a_short_pull_keeps_its_connection) {
  ASSERT_TRUE(s_test::inside_private_lan())
      << "LAN tests run only inside tools/netns-run --lan (ctest does that)";
  ASSERT_GE(s_test::lan_hosts().size(), 2u);
  check_lan_property(
      "cable_on_a_lan/a_client_tells_the_loss_by_its_lines_and_a_short_pull_keeps_its_connection", 24, [] {
        const s_pull_plan plan = *pull_plans();
        const std::string broken = s_cable_lan(plan).run();
        if (!broken.empty()) {
          // RapidCheck runs a failing case again to show it: a failure of
          // timing may not come again, so it is said here first.
          std::cerr << broken << "\n";
          RC_FAIL(broken);
        }
      });
}
