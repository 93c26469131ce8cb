// The sounder device as the programs run it: configuration.xml names the
// module and its LAN link, the controllers load both, and the device talks
// to a fake transceiver on loopback (inside the test's own network namespace).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "config/s_config.h"
#include "platform/utf16.h"
#include "shared/fourcc.h"
#include "shared/i_device.h"
#include "shared/i_packet.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_sounder.h"
#include "shared/s_variant.h"
#include "storage/s_storage_packets.h"
#include "tests/support/fake_transceiver.h"
#include "tests/support/log_capture.h"
#include "unitmaster/unitmaster.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t transceiver_port = 40500; // the link's port_send
constexpr uint16_t pc_port = 40501;          // the link's port_listen

// Every packet the store delivers, as the application would see it.
class s_packet_log final : public s_proto::i_listener_event_packet {
public:
  void on_packet(s_proto::i_packet* packet) override {
    const uint32_t type = packet->get_type();
    if (on_each)
      on_each(packet);
    std::lock_guard<std::mutex> lock(m_lock);
    if (type == fourcc("CFS1"))
      reports.push_back(*static_cast<const s_data::s_cfg_sounder_struct*>(packet->get_data()));
    else if ((type & 0xFFFFFF00u) == fourcc('S', 'C', '1', 0))
      lines.push_back(*static_cast<const s_data::s_sounder_struct*>(packet->get_data()));
    m_changed.notify_all();
  }

  template <class P> bool wait(P done, std::chrono::milliseconds timeout = 5000ms) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] { return done(*this); });
  }

  std::function<void(s_proto::i_packet*)> on_each; // set before packets flow
  std::vector<s_data::s_cfg_sounder_struct> reports;
  std::vector<s_data::s_sounder_struct> lines;

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
};

class sounder_end_to_end : public testing::Test {
protected:
  void SetUp() override {
    s_test::s_fake_config fake;
    fake.listen_port = transceiver_port;
    fake.pc_port = pc_port;
    m_fake = std::make_unique<s_test::s_fake_transceiver>(fake);
    ASSERT_TRUE(m_fake->start());

    namespace fs = std::filesystem;
    m_config = new s_config((s_platform::from_utf8(KVR_BIN_DIR) + L"/").c_str());
    const fs::path file =
        fs::relative(fs::path(KVR_SOURCE_DIR) / "devices/pingnode/tests/data/configuration.xml", KVR_BIN_DIR);
    ASSERT_TRUE(m_config->load_configuration(file.wstring().c_str())) << m_log.text();
    ASSERT_NE(m_links = s_io::create_wirehub(), nullptr);
    ASSERT_TRUE(m_config->initialize_io(m_links));
    ASSERT_NE(m_units = s_devices::create_unitmaster(), nullptr);
    ASSERT_TRUE(m_config->initialize_devices(m_units)) << m_log.text();
    m_units->bind_links(m_links);
    ASSERT_NE(m_store = s_proto::create_storage_packets(), nullptr);
    ASSERT_NE(m_device = m_units->get_device(L"KTRB1"), nullptr);
    m_device->set_storage(m_store);
    m_store->add_listener(0, &m_packets, 0);
  }

  void TearDown() override {
    if (m_store)
      m_store->remove_listener(0, &m_packets);
    safe_release(m_device);
    safe_release(m_units); // the device's end: the stop frame
    safe_release(m_links);
    safe_release(m_store);
    safe_release(m_config);
  }

  bool set_blob(const wchar_t* name, std::vector<uint8_t> bytes) {
    s_variant v;
    v.set_blob_copy(bytes.data(), uint32_t(bytes.size()));
    return m_device->set_param(name, &v);
  }
  bool set_uchar(const wchar_t* name, unsigned char value) {
    s_variant v;
    v.set_uchar(value);
    return m_device->set_param(name, &v);
  }
  bool connect() {
    s_variant v;
    v.set_bool(true);
    return m_device->set_param(L"set_can_connect", &v) &&
           m_packets.wait([](const s_packet_log& p) { return !p.reports.empty(); });
  }
  // Both channels on, gain 11 on HF, 250 m on LF, then pinging.
  void start_pinging() {
    set_blob(L"enable_frequency", {0, 0, 0, 0, 1, 0, 0, 0});
    set_blob(L"enable_frequency", {1, 0, 0, 0, 1, 0, 0, 0});
    set_blob(L"set_gain", {1, 0, 0, 0, 11, 0, 0, 0});
    set_blob(L"set_ranges", {0, 0, 0, 0, 0, 0, 250, 0});
    set_uchar(L"enable_ping", 1);
    m_device->set_param(L"cmd", nullptr);
  }

  s_test::s_log_capture m_log;
  std::unique_ptr<s_test::s_fake_transceiver> m_fake;
  s_config* m_config = nullptr;
  s_io::i_wirehub* m_links = nullptr;
  s_devices::i_unitmaster* m_units = nullptr;
  s_proto::i_storage_packets* m_store = nullptr;
  s_devices::i_device* m_device = nullptr;
  s_packet_log m_packets;
};

} // namespace

TEST_F(sounder_end_to_end, connect_report_echo_lines_and_the_stop_frame) {
  ASSERT_TRUE(connect()) << m_log.text();
  EXPECT_EQ(m_fake->heard().connects, 1u);
  {
    const auto& report = m_packets.reports.front();
    EXPECT_EQ(report.source_id, L"KTRB1");
    EXPECT_EQ(report.serial_number, 4711u);
    EXPECT_EQ(report.version, 0x0203); // the transceiver's, not the file's
    EXPECT_EQ(report.crc, 0xBEEF);
    EXPECT_EQ(report.hf_channel_kind, 1u);
  }

  s_test::s_fake_echo_line line;
  line.channel0.assign(200, 300);
  line.channel1.assign(200, 600);
  m_fake->set_echo_line(line);
  m_fake->set_auto_ping(true);
  start_pinging();
  ASSERT_TRUE(m_fake->wait_until([](const s_test::s_fake_heard& h) { return h.pinging; }));
  const bool both = m_packets.wait([](const s_packet_log& p) {
    bool lf = false, hf = false;
    for (const auto& l : p.lines)
      (l.channel == 1 ? hf : lf) = true;
    return lf && hf;
  });
  ASSERT_TRUE(both) << m_log.text();
  for (const auto& l : m_packets.lines) {
    EXPECT_EQ(l.source_id, L"KTRB1");
    if (l.channel == 1)
      EXPECT_EQ(l.gain, 11);
    else
      EXPECT_EQ(l.range, 250);
  }

  const unsigned frames = m_fake->heard().settings_frames;
  safe_release(m_device);
  safe_release(m_units);
  EXPECT_TRUE(m_fake->wait_until(
      [&](const s_test::s_fake_heard& h) { return h.settings_frames > frames && !h.pinging; }));
}

// The application calls the device from the store's dispatcher, and
// reconnects it, while echo frames stream in: neither the receive path nor
// the parameters may wait for each other.
TEST_F(sounder_end_to_end, parameters_from_the_dispatcher_while_echo_frames_stream) {
  std::atomic<unsigned> calls{0};
  m_packets.on_each = [&](s_proto::i_packet* packet) {
    if ((packet->get_type() & 0xFFFFFF00u) != fourcc('S', 'C', '1', 0))
      return;
    s_variant v;
    const uint8_t gain[8] = {1, 0, 0, 0, uint8_t(calls % 16), 0, 0, 0};
    v.set_blob_copy(gain, 8);
    m_device->set_param(L"set_gain", &v);
    m_device->set_param(L"cmd", nullptr);
    m_device->get_param(L"min_pingrate", &v);
    m_device->get_param(L"config", &v);
    ++calls;
  };
  ASSERT_TRUE(connect()) << m_log.text();
  s_test::s_fake_echo_line line;
  line.channel0.assign(100, 100);
  line.channel1.assign(100, 200);
  m_fake->set_echo_line(line);
  start_pinging();
  ASSERT_TRUE(m_fake->wait_until([](const s_test::s_fake_heard& h) { return h.pinging; }));

  // Stream frames as fast as the socket takes them, with a watchdog on
  // every step: a deadlock shows as a step that never finishes.
  const auto end = std::chrono::steady_clock::now() + 1500ms;
  while (std::chrono::steady_clock::now() < end) {
    auto step = std::async(std::launch::async, [&] {
      for (int i = 0; i < 20; ++i)
        m_fake->send_echo(700);
      s_variant v;
      m_device->get_param(L"gain_hf", &v);
      m_device->tick(10);
      // Reconnecting closes the link while its receive thread delivers.
      v.set_bool(true);
      m_device->set_param(L"set_can_connect", &v);
      start_pinging();
    });
    if (step.wait_for(5s) != std::future_status::ready) {
      // The stuck threads cannot be freed: end here rather than hang.
      std::fprintf(stderr, "device deadlocked\n");
      std::abort();
    }
  }
  EXPECT_GT(calls.load(), 10u);
  EXPECT_GT(m_fake->heard().settings_frames, 2u);
}
