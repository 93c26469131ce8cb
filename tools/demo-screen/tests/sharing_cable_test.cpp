// A client's cable pulled and put back on a LAN of real stations, each on a
// host of its own of tools/netns-run --lan: the ship's station serves its
// own transceivers and pings, the mate is its client, and the mate's port
// leaves the switch for the pull. An ear on a third host hears the ship's
// announces, so that each short pull hides two of them in a row.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "devices/fleetcast/ridivi_frame.h"
#include "tools/demo-screen/tests/sharing_lan_station.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// Until the client shows the server's lines and values.
constexpr int cable_served_ms = 90000;
// The ship announces every 3 s; a client checks every 6 s.
constexpr int cable_announce_ms = 3000;
// A long pull is told, and its server given up, within two checks and a
// tick.
constexpr int cable_loss_ms = 25000;

// The ship's announces, heard on a host with no station; it only listens.
class s_announce_ear {
public:
  explicit s_announce_ear(const s_lan_host& host) {
    const s_on_host on(host);
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(43215);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    ip_mreq group{};
    ::inet_pton(AF_INET, "239.255.43.215", &group.imr_multiaddr);
    ::inet_pton(AF_INET, host.address.c_str(), &group.imr_interface);
    m_ready = on.entered() && m_fd >= 0 &&
              ::bind(m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
              ::setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) == 0;
  }
  ~s_announce_ear() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  s_announce_ear(const s_announce_ear&) = delete;
  s_announce_ear& operator=(const s_announce_ear&) = delete;

  bool ready() const { return m_ready; }

  // Waits for the next announce from `sender`, after dropping those heard
  // before the call.
  bool next_from(const std::string& sender, int timeout_ms) {
    uint8_t bytes[512];
    while (::recv(m_fd, bytes, sizeof bytes, MSG_DONTWAIT) >= 0) {
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const int left =
          int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                  .count());
      pollfd p{m_fd, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, left) <= 0)
        return false;
      sockaddr_in from{};
      socklen_t size = sizeof from;
      const ssize_t got = ::recvfrom(m_fd, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&from), &size);
      char name[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &from.sin_addr, name, sizeof name);
      if (got == ssize_t(s_devices::ridivi_announce.size()) &&
          std::equal(bytes, bytes + got, s_devices::ridivi_announce.begin()) && name == sender)
        return true;
    }
  }

private:
  int m_fd = -1;
  bool m_ready = false;
};

// A host's port on the switch, taken off and put back; put back when it
// goes out of scope.
class s_switch_port {
public:
  // The runner names the port of 192.0.2.N kvrhN.
  explicit s_switch_port(const s_lan_host& host)
      : m_name("kvrh" + host.address.substr(host.address.rfind('.') + 1)) {}
  ~s_switch_port() {
    if (!m_in)
      plug(true);
  }
  s_switch_port(const s_switch_port&) = delete;
  s_switch_port& operator=(const s_switch_port&) = delete;

  bool plug(bool in) {
    m_in = in;
    return std::system(("ip link set " + m_name + (in ? " master kvrlan" : " nomaster")).c_str()) == 0;
  }

private:
  const std::string m_name;
  bool m_in = true;
};

constexpr auto cable_values = {s_strip_values::position_value, s_strip_values::speed_value,
                               s_strip_values::heading_value, s_strip_values::water_value};

// The upper rows of the channel views (a notice stands over their middle),
// as they are now.
std::vector<uint8_t> views_band(const s_demo::s_operator_hand& hand) {
  const s_screen_rect r = hand.on_screen();
  std::vector<uint8_t> pixels = hand.pixels();
  const size_t from = size_t(60) * size_t(r.width) * 4, to = size_t(200) * size_t(r.width) * 4;
  return to <= pixels.size() ? std::vector<uint8_t>(pixels.begin() + long(from), pixels.begin() + long(to))
                             : std::vector<uint8_t>();
}

// The views go on drawing: their upper rows change twice, as lines that
// come scroll them.
bool views_go_on(const s_demo::s_operator_hand& hand, int timeout_ms) {
  for (int change = 0; change < 2; ++change) {
    const std::vector<uint8_t> before = views_band(hand);
    if (before.empty() || !poll_until([&] { return views_band(hand) != before; }, timeout_ms))
      return false;
  }
  return true;
}

size_t count_of(const std::string& text, const std::string& line) {
  size_t count = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
    ++count;
  return count;
}

} // namespace

// Two pulls of some six seconds, each hiding two of the ship's announces in
// a row (the second three announces after the first, so that one of them
// hides both a client's check goes by, whatever the check's phase), cost the
// client no connection, and its echograms go on once the cable is back; a
// pull long enough for two checks is drawn lost, and the picture comes back
// with the cable.
TEST(sharing_cable, a_short_pull_keeps_the_clients_connection_and_a_long_one_is_drawn_lost) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
  ASSERT_TRUE(inside_private_lan()) << "runs only inside tools/netns-run --lan (ctest does that)";
  const std::vector<s_lan_host> hosts = lan_hosts();
  ASSERT_GE(hosts.size(), 3u);
  s_x_display x;
  ASSERT_TRUE(x.is_open()) << "no X display";
  s_announce_ear ear(hosts[2]);
  ASSERT_TRUE(ear.ready());
  // The mate's window on the whole screen; the ship's lies under it.
  s_sharing_lan_station ship("ship", hosts[0], s_sharing_lan_station::e_role::forced_server,
                             under_upper_half);
  s_sharing_lan_station mate("mate", hosts[1], s_sharing_lan_station::e_role::client, {0, 0, 1280, 1024});
  ASSERT_TRUE(ship.ready() && mate.ready());
  ASSERT_TRUE(ship.start(x, true)) << ship.log();
  ASSERT_TRUE(ship.serves_and_pings(cable_served_ms)) << ship.log();
  ASSERT_TRUE(mate.start(x, false)) << mate.log();
  const std::string connected = "Network sharing: connected to the server " + ship.address() + " port";
  ASSERT_TRUE(mate.says(connected, cable_served_ms)) << mate.log();
  ASSERT_TRUE(mate.draws_lines(cable_served_ms)) << mate.log();
  ASSERT_EQ(count_of(mate.log(), connected), 1u) << mate.log();

  s_switch_port port(hosts[1]);
  for (int pull = 0; pull < 2; ++pull) {
    // Out once an announce is heard, back once the ear (on a host whose
    // cable stays in) has heard the two after it: the client misses those
    // two, whatever the pace of a loaded machine.
    ASSERT_TRUE(ear.next_from(ship.address(), 4 * cable_announce_ms)) << "no announce heard";
    if (pull == 1) {
      ASSERT_TRUE(ear.next_from(ship.address(), 2 * cable_announce_ms)) << "no announce heard";
      ASSERT_TRUE(ear.next_from(ship.address(), 2 * cable_announce_ms)) << "no announce heard";
    }
    ASSERT_TRUE(port.plug(false)) << "the cable could not be pulled";
    for (int hidden = 0; hidden < 2; ++hidden)
      ASSERT_TRUE(ear.next_from(ship.address(), 2 * cable_announce_ms)) << "no announce heard";
    ASSERT_TRUE(port.plug(true)) << "the cable could not be put back";
    EXPECT_TRUE(views_go_on(mate.hand(), cable_served_ms)) << mate.log();
    // Two more announces: the client's check over the pull has gone by.
    ASSERT_TRUE(ear.next_from(ship.address(), 2 * cable_announce_ms)) << "no announce heard";
    ASSERT_TRUE(ear.next_from(ship.address(), 2 * cable_announce_ms)) << "no announce heard";
    ASSERT_TRUE(ear.next_from(ship.address(), 2 * cable_announce_ms)) << "no announce heard";
  }
  EXPECT_EQ(count_of(mate.log(), connected), 1u) << mate.log();
  EXPECT_THAT(mate.log(), testing::Not(testing::HasSubstr("its connection is given up")));
  EXPECT_THAT(mate.log(), testing::Not(testing::HasSubstr("the connection to the server")));

  const auto all = [&](s_screen_reading::e_value look) {
    return std::all_of(cable_values.begin(), cable_values.end(),
                       [&](const s_screen_rect& v) { return mate.value(x, v) == look; });
  };
  ASSERT_TRUE(screen_until([&] { return all(s_screen_reading::e_value::live); }, cable_served_ms))
      << mate.log();
  ASSERT_TRUE(port.plug(false)) << "the cable could not be pulled";
  EXPECT_TRUE(screen_until([&] { return all(s_screen_reading::e_value::lost); }, cable_loss_ms))
      << mate.log();
  // Out until the client gives its server up, two checks on.
  EXPECT_TRUE(mate.says("its connection is given up", cable_loss_ms)) << mate.log();
  ASSERT_TRUE(port.plug(true)) << "the cable could not be put back";
  EXPECT_TRUE(screen_until([&] { return all(s_screen_reading::e_value::live); }, cable_served_ms))
      << mate.log();
  EXPECT_TRUE(views_go_on(mate.hand(), cable_served_ms)) << mate.log();
  EXPECT_GE(count_of(mate.log(), connected), 2u) << mate.log();
}
