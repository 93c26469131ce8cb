#pragma once
// One sharing station for the tests: a packet store of its own, the sharing
// device, and recorders of its events and of the packets in its store.
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "devices/fleetcast/tests/loopback_peers.h"
#include "devices/pingnode/ms_clock.h"
#include "shared/fourcc.h"
#include "shared/i_device.h"
#include "shared/i_packet.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_sounder.h"
#include "shared/s_variant.h"
#include "storage/s_storage_packets.h"
#include "tests/support/config_nodes.h"

namespace fleetcast_test {

// Packet types the stations trade.
inline const uint32_t pos1 = s_core::fourcc("POS1");
inline const uint32_t ssr1 = s_core::fourcc("SSR1");
inline const uint32_t sss1 = s_core::fourcc("SSS1");

struct s_releaser {
  void operator()(s_core::i_ref* p) const { p->release(); }
};
template <class T> using ref_ptr = std::unique_ptr<T, s_releaser>;

// A clock the test moves and the device's threads read.
class s_test_clock final : public s_core::s_devices::i_ms_clock {
public:
  uint64_t now_ms() const override { return m_now; }
  void advance(uint64_t ms) { m_now += ms; }

private:
  std::atomic<uint64_t> m_now{1000};
};

// A device element as the configuration utility writes it, on the test ports.
inline s_core::s_config_node sharing_element(bool server, bool forced, std::vector<std::wstring> ids,
                                             std::vector<std::wstring> only_server_ids = {}) {
  using s_core::s_test::element;
  s_core::s_config_node packs =
      element(L"packs", {{L"group_ip", L"239.255.43.215"}, {L"group_port", std::to_wstring(group_port)}});
  for (const std::wstring& id : ids)
    packs.children.push_back(element(L"packet", {{L"id", id}}));
  for (const std::wstring& id : only_server_ids)
    packs.children.push_back(element(L"packet", {{L"id", id}, {L"only_server", L"1"}}));
  return element(
      L"device", {{L"id", L"NET1"}, {L"enabled", L"1"}},
      {element(L"role", {{L"server", server ? L"1" : L"0"}, {L"forced_start_server", forced ? L"1" : L"0"}}),
       element(L"remote", {{L"port", std::to_wstring(server_port)}}), packs});
}

// The events a device raises, in order, with their text values.
class s_event_log final : public s_core::s_devices::i_callback_device_obj {
public:
  void on_device_event(const wchar_t*, const wchar_t* event, s_core::s_variant* value) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(event);
    m_values.push_back(value && value->kind == s_core::var_wstring && value->value.ws ? value->value.ws
                                                                                      : L"");
  }
  // Connected (the server's state has come), and not stopped since.
  bool connected() {
    std::lock_guard<std::mutex> hold(m_lock);
    for (size_t i = m_events.size(); i-- > 0;) {
      if (m_events[i] == L"ridivi_client_stopped")
        return false;
      if (m_events[i] == L"ridivi_client_connected")
        return true;
    }
    return false;
  }
  size_t count(const std::wstring& event) {
    std::lock_guard<std::mutex> hold(m_lock);
    return size_t(std::count(m_events.begin(), m_events.end(), event));
  }
  bool wait_for(const std::wstring& event, size_t n = 1) {
    return eventually([&] { return count(event) >= n; });
  }
  std::wstring last() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events.empty() ? std::wstring() : m_events.back();
  }
  // The values an event came with, in order.
  std::vector<std::wstring> values(const std::wstring& event) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::wstring> found;
    for (size_t i = 0; i < m_events.size(); ++i)
      if (m_events[i] == event)
        found.push_back(m_values[i]);
    return found;
  }
  // The latest of `events` raised; empty when none was.
  std::wstring last_of(std::initializer_list<std::wstring_view> events) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (size_t i = m_events.size(); i-- > 0;)
      if (std::find(events.begin(), events.end(), m_events[i]) != events.end())
        return m_events[i];
    return {};
  }
  // The events so far, one per line, for a failure's message.
  std::string text() {
    std::lock_guard<std::mutex> hold(m_lock);
    std::string all;
    for (size_t i = 0; i < m_events.size(); ++i)
      all += std::string(m_events[i].begin(), m_events[i].end()) +
             (m_values[i].empty() ? "" : " " + std::string(m_values[i].begin(), m_values[i].end())) + "\n";
    return all;
  }

private:
  std::mutex m_lock;
  std::vector<std::wstring> m_events;
  std::vector<std::wstring> m_values;
};

// Every packet that goes through a store, kept as a copy.
class s_packet_log final : public s_core::s_proto::i_listener_event_packet {
public:
  ~s_packet_log() { clear(); }
  void on_packet(s_core::s_proto::i_packet* packet) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_packets.push_back(packet->clone());
  }
  size_t count(uint32_t type) {
    std::lock_guard<std::mutex> hold(m_lock);
    return size_t(
        std::count_if(m_packets.begin(), m_packets.end(), [&](auto* p) { return p->get_type() == type; }));
  }
  bool wait_for(uint32_t type, size_t n = 1) {
    return eventually([&] { return count(type) >= n; });
  }
  // `look` at the payload of each packet of `type`, in order.
  template <class T, class F> void each(uint32_t type, F look) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto* p : m_packets)
      if (p->get_type() == type)
        look(*static_cast<const T*>(p->get_data()));
  }
  // A copy of the payload of the last packet of `type`.
  template <class T> T last(uint32_t type) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto it = m_packets.rbegin(); it != m_packets.rend(); ++it)
      if ((*it)->get_type() == type)
        return *static_cast<T*>((*it)->get_data());
    ADD_FAILURE() << "no packet " << s_core::fourcc_text(type);
    return T();
  }
  void clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto* p : m_packets)
      p->release();
    m_packets.clear();
  }

private:
  std::mutex m_lock;
  std::vector<s_core::s_proto::i_packet*> m_packets;
};

// A station around a device made by the caller: the device gets the store
// and the event log.
class s_station {
public:
  explicit s_station(s_core::s_devices::i_device* device)
      : store(s_core::s_proto::create_storage_packets()), device(device) {
    device->set_storage(store.get());
    device->set_callback(&events);
  }
  // A device that a controller still holds must be gone before this:
  // its threads may be raising an event right now.
  ~s_station() {
    if (device)
      device->set_callback(nullptr);
    if (m_logging)
      store->remove_listener(0, &packets);
  }

  // "begin_work"; from then on the packet log hears every type. It listens
  // after the device, so a packet in the log has reached the device too.
  bool begin_work() {
    const bool listening = device->set_param(L"begin_work", nullptr);
    if (!m_logging)
      store->add_listener(0, &packets, 0);
    m_logging = true;
    return listening;
  }

  // Connected (the device says so once the server's state has come on the
  // connection still open), and the state is in the store's log.
  bool holds_the_servers_state() { return events.connected() && packets.count(sss1) > 0; }

  // Once a tick started a client: its connection is made, or refused and
  // the client stopped (`stopped`: its stops before the tick). `sockets`:
  // the station's TCP sockets toward the sessions port.
  bool connection_settled(size_t stopped,
                          const std::function<std::vector<s_core::s_test::s_tcp_socket>()>& sockets) {
    return eventually([&] {
      bool connecting = false, made = false;
      for (const s_core::s_test::s_tcp_socket& s : sockets()) {
        connecting = connecting || s.state == 2;
        made = made || s.state == 1;
      }
      return !connecting && (made || events.count(L"ridivi_client_stopped") > stopped);
    });
  }

  // The application's state, as the display publishes it.
  void publish_state(uint32_t state_word, uint8_t gate) {
    s_core::s_data::s_server_state_struct s;
    s.state = state_word;
    s.mode = 2;
    s.gate = gate;
    store->put_data(s_core::s_proto::packet_type::sss1, s, 0);
  }

  s_event_log events;
  s_packet_log packets;
  ref_ptr<s_core::s_proto::i_storage_packets> store;
  ref_ptr<s_core::s_devices::i_device> device;

private:
  bool m_logging = false;
};

// The application of a server station: every state request is answered
// with its state.
class s_state_answer final : public s_core::s_proto::i_listener_event_packet {
public:
  explicit s_state_answer(s_station& station) : m_station(station) {
    m_station.store->add_listener(ssr1, this, 0xFFFFFFFFu);
  }
  ~s_state_answer() { m_station.store->remove_listener(ssr1, this); }
  void on_packet(s_core::s_proto::i_packet*) override { m_station.publish_state(0, 1); }

private:
  s_station& m_station;
};

} // namespace fleetcast_test
