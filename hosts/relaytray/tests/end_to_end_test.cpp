// The relay between two stations, inside the private network namespace: a
// sharing server in this process (fleetcast.dev with a store of its own; the
// test answers its state requests as the display program would) and the
// relay's core as a client station whose NMEA device has its serial port on
// a pseudo-terminal. The relay ticks twenty times as fast as the display
// program, so one 6-second check takes 300 ms.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>

#include "hosts/relaytray/core/s_relay_core.h"
#include "hosts/relaytray/tests/relay_fixture.h"
#include "hosts/relaytray/tests/started_count.h"
#include "links/comwire/s_comwire.h"
#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"
#include "storage/s_storage_packets.h"
#include "tests/support/config_nodes.h"
#include "tests/support/device_modules.h"
#include "tests/support/fake_serial_system.h"
#include "tests/support/forwarding_hub.h"
#include "tests/support/log_capture.h"
#include "tests/support/nmea_sentence.h"
#include "tests/support/poll_until.h"
#include "tests/support/private_network.h"
#include "tests/support/pty_pair.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_relaytray;
using namespace relaytray_test;
using s_test::element;

namespace {

// The serial link "GPS" of the relay's configuration, on a pseudo-terminal
// (the serial module itself maps port numbers to /dev/ttyS*).
s_io::i_link* g_gps = nullptr;

// The real link controller, except that it hands out g_gps as "GPS".
class s_pty_hub final : public s_test::s_forwarding_hub {
public:
  explicit s_pty_hub(s_io::i_wirehub* links) : s_forwarding_hub(links) {}
  ~s_pty_hub() override { inner()->release(); }
  s_io::i_link* get_link(const wchar_t* id) override {
    if (std::wstring(id) != L"GPS")
      return inner()->get_link(id);
    g_gps->add_ref();
    return g_gps;
  }
};

const s_relay_core::s_factories pty_factories = {
    create_configuration, s_proto::create_storage_packets, s_devices::create_unitmaster,
    []() -> s_io::i_wirehub* { return new s_pty_hub(s_io::create_wirehub()); }};

// What reaches a store: counts by type, and the formatters of NMA1 packets.
class s_store_log final : public s_proto::i_listener_event_packet {
public:
  void on_packet(s_proto::i_packet* packet) override {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_types[packet->get_type()];
    if (packet->get_type() == s_proto::packet_type::nma1.code)
      ++m_formatters[static_cast<const s_data::s_nmea_message_struct*>(packet->get_data())->formatter];
    if (packet->get_type() == s_proto::packet_type::sss1.code &&
        static_cast<const s_data::s_server_state_struct*>(packet->get_data())->remote)
      ++m_remote_states;
  }
  int count(uint32_t type) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_types[type];
  }
  int sentences(const std::wstring& formatter) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_formatters[formatter];
  }
  int remote_states() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_remote_states;
  }

private:
  std::mutex m_lock;
  std::map<uint32_t, int> m_types;
  std::map<std::wstring, int> m_formatters;
  int m_remote_states = 0;
};

// The server station: its store, fleetcast.dev in the server role, and the
// application's answer to a state request.
class s_server final : public s_proto::i_listener_event_packet {
public:
  s_server() : store(s_proto::create_storage_packets()) {
    const std::wstring gp = std::to_wstring(group_port), sp = std::to_wstring(server_port);
    device.reset(modules.create(
        element(L"device", {{L"id", L"SRV1"}},
                {element(L"role", {{L"server", L"1"}, {L"forced_start_server", L"1"}}),
                 element(L"remote", {{L"port", sp}}),
                 element(L"packs", {{L"group_ip", L"239.255.43.215"}, {L"group_port", gp}},
                         {element(L"packet", {{L"id", L"NMA"}}), element(L"packet", {{L"id", L"POS"}})})}),
        L"devices/fleetcast.dev"));
    device->set_storage(store.get());
    store->add_listener(s_proto::packet_type::ssr1.code, this, 0xFFFFFFFFu);
    device->set_param(L"begin_work", nullptr);
    device->tick(6000); // nobody else announces: it takes the server role
  }
  ~s_server() {
    store->remove_listener(s_proto::packet_type::ssr1.code, this);
    device.reset();
  }
  void on_packet(s_proto::i_packet*) override {
    s_data::s_server_state_struct state;
    state.mode = 2;
    state.gate = 1;
    store->put_data(s_proto::packet_type::sss1, state, 0);
  }
  void share_depth(const std::string& dbt = depth_sentence()) {
    store->put_data(s_proto::packet_type::nma1, s_test::nmea_message(L"SD", L"DBT", dbt), 0);
  }
  // Announces every 3 s of its time: here every call, while the test waits.
  bool until(const std::function<bool()>& done, int rounds = 100) {
    for (int i = 0; i < rounds; ++i) {
      device->tick(3000);
      if (s_test::poll_until(done, 100))
        return true;
    }
    return false;
  }
  static std::string depth_sentence() { return s_test::nmea_sentence("SDDBT,,f,007.50,M,,F"); }

  ref_ptr<s_proto::i_storage_packets> store;
  s_test::s_device_modules modules;
  ref_ptr<s_devices::i_device> device;
};

} // namespace

TEST(end_to_end, the_relay_takes_the_servers_sentences_to_its_serial_port_and_stop_ends_both) {
  ASSERT_TRUE(s_test::inside_private_network())
      << "multicast runs only inside tools/netns-run (ctest does that)";
  s_test::s_log_capture log;
  s_relay_folder folder;
  folder.write_configuration(configuration_xml(serial_links(), sharing_group() + nmea_group()));

  s_test::s_pty_pair pty;
  ASSERT_TRUE(pty.ok());
  s_test::s_fake_serial_system serial;
  serial.map(L"7", pty.path());
  auto* gps = new s_io::s_comwire(nullptr, serial);
  const s_link_entry entry{L"GPS", L"7", L"speed:4800;"};
  gps->configure(&entry);
  g_gps = gps;
  ref_ptr<s_io::i_link> hold_gps(gps);

  s_store_log seen; // outlives the relay's store
  s_server server;
  s_started_count listener;
  s_relay_core relay(&listener, pty_factories, {.interval_ms = 50, .elapsed_ms = 1000});
  ASSERT_TRUE(relay.init_core(folder.base(), folder.configuration()).ok()) << log.text();
  ref_ptr<s_proto::i_storage_packets> store(relay.get_storage());
  store->add_listener(0, &seen, 0);

  ASSERT_TRUE(relay.start_relay());
  // The station's state opens the NMEA port; a receiver on it is heard.
  ASSERT_TRUE(s_test::poll_until([&] { return gps->is_open(); }));
  // The receiver sends its fix again and again, as receivers do; the
  // device takes input once the state has opened its gate too.
  const std::string gga =
      s_test::nmea_sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  EXPECT_TRUE(s_test::poll_until([&] {
    pty.send(std::vector<unsigned char>(gga.begin(), gga.end()));
    return s_test::poll_until([&] { return seen.count(s_proto::packet_type::pos1.code) >= 1; }, 100);
  }));

  // The client follows the announces, connects, learns the server's state,
  // then takes what the server shares.
  ASSERT_TRUE(server.until([&] { return listener.count >= 1; })) << log.text();
  ASSERT_TRUE(server.until([&] { return seen.remote_states() >= 1; })) << log.text();
  ASSERT_TRUE(server.until([&] {
    server.share_depth();
    return seen.sentences(L"DBT") >= 1;
  })) << log.text();

  // ... and its NMEA device writes the server's sentence to the port.
  const std::string dbt = s_server::depth_sentence();
  std::string written;
  ASSERT_TRUE(s_test::poll_until([&] {
    const auto bytes = pty.receive(1, 50);
    written.append(bytes.begin(), bytes.end());
    return written.find(dbt) != std::string::npos;
  })) << written;
  EXPECT_EQ(written.find("GGA"), std::string::npos) << "only the configured outputs go out";

  // Stop: the port closes, the server sees the session end, nothing more
  // arrives from it or goes out.
  relay.stop_relay();
  EXPECT_FALSE(gps->is_open());
  EXPECT_TRUE(s_test::poll_until([&] { return log.count("Session close") >= 1; })) << log.text();
  const int before = seen.sentences(L"DBT");
  for (int i = 0; i < 3; ++i) {
    server.share_depth();
    server.device->tick(3000);
  }
  EXPECT_TRUE(pty.receive(1, 300).empty());
  EXPECT_EQ(seen.sentences(L"DBT"), before);
  store->remove_listener(0, &seen);
}

TEST(end_to_end, sentences_with_a_wrong_checksum_are_counted_and_not_written) {
  ASSERT_TRUE(s_test::inside_private_network())
      << "multicast runs only inside tools/netns-run (ctest does that)";
  s_test::s_log_capture log;
  s_relay_folder folder;
  folder.write_configuration(configuration_xml(serial_links(), sharing_group() + nmea_group()));
  s_test::s_pty_pair pty;
  ASSERT_TRUE(pty.ok());
  s_test::s_fake_serial_system serial;
  serial.map(L"7", pty.path());
  auto* gps = new s_io::s_comwire(nullptr, serial);
  const s_link_entry entry{L"GPS", L"7", L"speed:4800;"};
  gps->configure(&entry);
  g_gps = gps;
  ref_ptr<s_io::i_link> hold_gps(gps);

  s_store_log seen;
  s_server server;
  s_started_count listener;
  s_relay_core relay(&listener, pty_factories, {.interval_ms = 50, .elapsed_ms = 1000});
  ASSERT_TRUE(relay.init_core(folder.base(), folder.configuration()).ok()) << log.text();
  ref_ptr<s_proto::i_storage_packets> store(relay.get_storage());
  store->add_listener(0, &seen, 0);
  ASSERT_TRUE(relay.start_relay());
  ASSERT_TRUE(server.until([&] { return seen.remote_states() >= 1; })) << log.text();

  // A depth whose checksum does not fit it, then a good one.
  std::string bad = s_server::depth_sentence();
  bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
  ASSERT_TRUE(server.until([&] {
    server.share_depth(bad);
    return relay.sentences_dropped() >= 1;
  })) << log.text();
  ASSERT_TRUE(server.until([&] {
    server.share_depth();
    return seen.sentences(L"DBT") > int(relay.sentences_dropped());
  })) << log.text();
  std::string written;
  ASSERT_TRUE(s_test::poll_until([&] {
    const auto bytes = pty.receive(1, 50);
    written.append(bytes.begin(), bytes.end());
    return written.find(s_server::depth_sentence()) != std::string::npos;
  })) << written;
  EXPECT_EQ(written.find(bad), std::string::npos) << written;
  const uint64_t dropped = relay.sentences_dropped();
  // Good sentences are not counted; a new start counts anew.
  server.share_depth();
  relay.stop_relay();
  EXPECT_EQ(relay.sentences_dropped(), dropped);
  ASSERT_TRUE(relay.start_relay());
  EXPECT_EQ(relay.sentences_dropped(), 0u);
  relay.stop_relay();
  store->remove_listener(0, &seen);
}
