#pragma once
// Sharing stations on the LAN of tools/netns-run --lan: each device made,
// started and ticked on a host of its own, so that it has an address and a
// network stack of its own as on a ship's LAN; and an ear on each station's
// host, by which a test knows that what was sent has reached the station.
#include <map>
#include <memory>
#include <string>

#include "devices/fleetcast/ridivi_frame.h"
#include "devices/fleetcast/s_ridivi_device.h"
#include "devices/fleetcast/tests/station.h"
#include "tests/support/bridged_lan.h"

namespace fleetcast_test {

using s_core::s_test::s_lan_host;
using s_core::s_test::s_on_host;

// A member of the group on a host, beside its station's reader: a datagram
// it hears, the reader has in its queue too (the host hands a group datagram
// to every socket of the port at once). It counts the server states ("SSS1")
// and the announces it hears, by sender: made before the stations, it hears
// every one.
class s_ear {
public:
  explicit s_ear(const s_lan_host& host) : m_host(host), m_group(made_on(host)) {}

  // The datagram `datagram` from `from` has reached the host, and its
  // station's reader has taken it, with all that came before it on that
  // path: false when it does not come within 3 s.
  bool heard(const std::string& from, const bytes& datagram) {
    bytes d;
    std::string sender;
    while (next(d, sender))
      if (d == datagram && sender == from)
        return drained();
    return false;
  }

  // As heard, for the `count`-th server state from `from` since the LAN
  // began.
  bool heard_states(const std::string& from, size_t count) { return heard_count(m_states, from, count); }
  // As heard, for the `count`-th announce from `from` since the LAN began.
  bool heard_announces(const std::string& from, size_t count) {
    return heard_count(m_announces, from, count);
  }

private:
  bool heard_count(std::map<std::string, size_t>& counts, const std::string& from, size_t count) {
    bytes d;
    std::string sender;
    while (counts[from] < count)
      if (!next(d, sender))
        return false;
    return drained();
  }
  bool next(bytes& datagram, std::string& sender) {
    if (!m_group->receive(datagram, 3000, &sender))
      return false;
    uint32_t type = 0;
    if (s_core::s_devices::is_whole_ridivi_frame(datagram, type) && type == sss1)
      ++m_states[sender];
    if (s_core::s_devices::is_ridivi_announce(datagram.data(), datagram.size()))
      ++m_announces[sender];
    return true;
  }
  bool drained() {
    return eventually([&] { return s_core::s_test::udp_port_drained(m_host, group_port, m_group->inode()); });
  }

  // It reads only when asked: room for the seconds between, as the
  // station's reader asks for.
  static std::unique_ptr<s_group_listener> made_on(const s_lan_host& host) {
    const s_on_host on(host);
    auto group = std::make_unique<s_group_listener>();
    group->make_room(4 << 20);
    return group;
  }

  const s_lan_host m_host;
  std::unique_ptr<s_group_listener> m_group;
  std::map<std::string, size_t> m_states;    // server states heard, by sender
  std::map<std::string, size_t> m_announces; // announces heard, by sender
};

// A station on `host`, with the host's ear: whatever the device opens, it
// opens there.
class s_lan_station {
public:
  s_lan_station(const s_lan_host& host, s_ear& ear, bool server, bool forced,
                const s_core::s_devices::i_ms_clock& clock)
      : m_host(host), m_ear(ear) {
    const s_on_host on(host);
    auto* device = new s_core::s_devices::s_ridivi_device(clock);
    const s_core::s_device_entry entry{L"NET1", sharing_element(server, forced, {L"POS", L"SC"})};
    device->configure(&entry);
    m_station = std::make_unique<s_station>(device);
  }
  // Its device's threads may be raising an event: they end before its
  // recorders go.
  ~s_lan_station() { m_station->device.reset(); }

  bool begin_work() {
    const s_on_host on(m_host);
    return on.entered() && m_station->begin_work();
  }
  void tick(unsigned ms) {
    const s_on_host on(m_host);
    m_station->device->tick(ms);
  }
  const std::string& address() const { return m_host.address; }
  const s_lan_host& host() const { return m_host; }
  // What the group brings the station's host.
  s_ear& ear() { return m_ear; }
  s_station& operator*() { return *m_station; }
  s_station* operator->() { return m_station.get(); }

  // Once its tick started a client: the connection made, or refused.
  bool connection_settled(size_t stopped) {
    return m_station->connection_settled(
        stopped, [&] { return s_core::s_test::tcp_sockets_toward(m_host, server_port); });
  }
  // Whether its connection to `server` is made.
  bool connected_to(const std::string& server) {
    for (const s_core::s_test::s_tcp_socket& s : s_core::s_test::tcp_sockets_toward(m_host, server_port))
      if (s.peer == server && s.state == 1)
        return true;
    return false;
  }

private:
  const s_lan_host m_host;
  s_ear& m_ear;
  std::unique_ptr<s_station> m_station;
};

} // namespace fleetcast_test
