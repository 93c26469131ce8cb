#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "config/s_config.h"
#include "platform/stoppable_thread.h"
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

// The sounder device as the programs run it: configuration.xml names the
// module and its LAN link, the controllers load both, and the device talks
// to a fake transceiver on loopback (inside the test's own network namespace).
namespace s_core::s_test {

using namespace std::chrono_literals;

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

// The application's one-second housekeeping thread, ten times as fast: the
// device's time (what its ticks add up to) runs at ten times the wall clock.
class s_fast_housekeeping {
public:
  static constexpr unsigned tick_ms = 1000;
  static constexpr unsigned every_ms = 100;

  ~s_fast_housekeeping() { stop(); }
  void start(s_devices::i_device* device) {
    m_thread.start("housekeeping", [this, device](s_platform::s_stoppable_thread& t) {
      while (!t.wait_stop(every_ms)) {
        device->tick(tick_ms);
        m_device_ms += tick_ms;
      }
    });
  }
  void stop() { m_thread.stop(3000); }
  // The device's time since start.
  uint64_t device_ms() const { return m_device_ms.load(); }

private:
  s_platform::s_stoppable_thread m_thread;
  std::atomic<uint64_t> m_device_ms{0};
};

class s_sounder_rig : public testing::Test {
protected:
  void SetUp() override {
    s_fake_config fake;
    fake.listen_port = transceiver_port;
    fake.pc_port = pc_port;
    fake.second_address = "127.0.0.2"; // a stray sender on the same LAN
    m_fake = std::make_unique<s_fake_transceiver>(fake);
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
    m_housekeeping.stop();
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

  // The fake's echo line: `samples` a channel, sent on its own every ping
  // period with auto_ping; then the device has it ping.
  void ping_with_line(size_t samples, bool auto_ping) {
    s_fake_echo_line line;
    line.channel0.assign(samples, 300);
    line.channel1.assign(samples, 600);
    m_fake->set_echo_line(line);
    m_fake->set_auto_ping(auto_ping);
    start_pinging();
  }

  size_t lines() {
    size_t n = 0;
    m_packets.wait([&](const s_packet_log& p) {
      n = p.lines.size();
      return true;
    });
    return n;
  }
  bool wait_lines(size_t count, std::chrono::milliseconds timeout = 5000ms) {
    return m_packets.wait([&](const s_packet_log& p) { return p.lines.size() >= count; }, timeout);
  }

  s_log_capture m_log;
  std::unique_ptr<s_fake_transceiver> m_fake;
  s_config* m_config = nullptr;
  s_io::i_wirehub* m_links = nullptr;
  s_devices::i_unitmaster* m_units = nullptr;
  s_proto::i_storage_packets* m_store = nullptr;
  s_devices::i_device* m_device = nullptr;
  s_packet_log m_packets;
  s_fast_housekeeping m_housekeeping;
};

} // namespace s_core::s_test
