// The sounder tuner as the configuration utility runs it: the module's tuner
// from the device controller, LAN links from the link controller, the packet
// store, and two fake transceivers on their own loopback addresses inside the
// test's network namespace. The search goes to loopback's broadcast address,
// where both fakes listen besides their own address.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devices/pingnode/command_frame.h"
#include "devices/pingnode/tests/tuner_packets.h"
#include "shared/i_device_tuner.h"
#include "shared/i_link.h"
#include "shared/i_link_enumerator.h"
#include "shared/s_variant.h"
#include "storage/s_storage_packets.h"
#include "tests/support/fake_transceiver.h"
#include "tests/support/log_capture.h"
#include "unitmaster/unitmaster.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_test;
using namespace std::chrono_literals;
using s_devices::s_ktrb_network::put_le16;
using s_devices::s_ktrb_network::put_le32;

namespace {

const wchar_t* const lan_module = L"links/ipwire.lci";
const wchar_t* const sounder_module = L"devices/pingnode.dev";

// The search link of the configuration utility, aimed at loopback's broadcast.
const wchar_t* const search_params = L"enable_broadcast:1;enable_listen:1;enable_send:1;dst:127.255.255.255;"
                                     L"proto:udp;port_listen:40501;port_send:40500;";

struct s_transceiver {
  const char* address;
  uint32_t source; // the LAN link's source value of the address
  uint32_t serial;
  uint8_t calibration_done;
};
const s_transceiver transceivers[2] = {{"127.0.0.2", 0x0200007Fu, 1001, 1},
                                       {"127.0.0.3", 0x0300007Fu, 1002, 0}};

// A unicast link to one transceiver, as a search reply describes it.
s_link_entry direct_link(const wchar_t* id, const s_transceiver& t) {
  const std::string dotted = t.address;
  return {id, std::to_wstring(int32_t(t.source)),
          L"enable_listen:1;enable_send:1;dst:" + std::wstring(dotted.begin(), dotted.end()) +
              L";proto:udp;port_listen:40501;port_send:40500;"};
}

// A request value block that the caller keeps, as the utility passes it.
struct s_block {
  explicit s_block(std::vector<uint8_t> b) : bytes(std::move(b)) {
    value.set_blob_ref(bytes.data(), uint32_t(bytes.size()));
  }
  std::vector<uint8_t> bytes;
  s_variant value;
};

s_block user_freq(uint32_t frequency, uint8_t selector) {
  std::vector<uint8_t> b(16, 0);
  put_le32(b.data(), frequency);
  b[13] = selector;
  return s_block(b);
}

class tuner_end_to_end : public testing::Test {
protected:
  struct s_attached {
    s_devices::i_device_tuner* tuner;
    s_io::i_link* link; // the tuner's until it is detached
  };

  void SetUp() override {
    for (size_t i = 0; i < 2; ++i) {
      s_fake_config config;
      config.address = transceivers[i].address;
      config.broadcast_address = "127.255.255.255";
      config.listen_port = 40500;
      config.pc_port = 40501;
      config.identity.serial = transceivers[i].serial;
      config.identity.mac[5] = uint8_t(i);
      config.identity.calibration_done = transceivers[i].calibration_done;
      m_fakes[i] = std::make_unique<s_fake_transceiver>(config);
      ASSERT_TRUE(m_fakes[i]->start()) << transceivers[i].address;
    }
    ASSERT_NE(m_links = s_io::create_wirehub(), nullptr);
    ASSERT_TRUE(m_links->load_module(lan_module)) << m_log.text();
    ASSERT_NE(m_units = s_devices::create_unitmaster(), nullptr);
    ASSERT_TRUE(m_units->load_module(sounder_module)) << m_log.text();
    ASSERT_NE(m_store = s_proto::create_storage_packets(), nullptr);
    m_store->add_listener(0, &m_packets, 0);
  }

  // The utility's teardown: detach, release the link and the tuner, then
  // remove the links.
  void TearDown() override {
    for (s_devices::i_device_tuner* tuner : m_tuners) {
      if (s_io::i_link* link = tuner->detach())
        link->release();
      tuner->release();
    }
    for (const std::wstring& id : m_link_ids)
      m_links->remove_link(id.c_str());
    if (m_store)
      m_store->remove_listener(0, &m_packets);
    safe_release(m_units);
    safe_release(m_links);
    safe_release(m_store);
  }

  // A new LAN link and a new sounder tuner with the store; the caller attaches.
  s_attached make_tuner(const s_link_entry& entry) {
    s_io::i_link_enumerator* lan = m_links->get_enumerator(lan_module);
    EXPECT_TRUE(lan && m_links->add_link(lan, &entry)) << m_log.text();
    safe_release(lan);
    m_link_ids.push_back(entry.id);
    s_io::i_link* link = m_links->get_link(entry.id.c_str());
    EXPECT_NE(link, nullptr);
    s_devices::i_device_tuner* tuner = m_units->create_tuner(sounder_module);
    tuner->set_storage(m_store);
    m_tuners.push_back(tuner);
    return {tuner, link};
  }

  // Searches with the utility's zero block; the replies of both fakes, in
  // serial number order.
  std::vector<s_data::s_search_sounder_struct> search() {
    const s_attached s = make_tuner({L"LINKktrbTuner", L"0", search_params});
    s_block zero(std::vector<uint8_t>(4, 0));
    EXPECT_TRUE(s.tuner->attach(s.link, L"search", &zero.value));
    EXPECT_TRUE(m_packets.wait([](const s_tuner_seen& seen) { return seen.searches.size() >= 2; }))
        << m_log.text();
    auto found = m_packets.seen().searches;
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.serial_number < b.serial_number; });
    return found;
  }

  s_log_capture m_log;
  std::array<std::unique_ptr<s_fake_transceiver>, 2> m_fakes;
  s_io::i_wirehub* m_links = nullptr;
  s_devices::i_unitmaster* m_units = nullptr;
  s_proto::i_storage_packets* m_store = nullptr;
  s_tuner_packets m_packets;
  std::vector<s_devices::i_device_tuner*> m_tuners;
  std::vector<std::wstring> m_link_ids;
};

} // namespace

TEST_F(tuner_end_to_end, one_search_finds_both_transceivers) {
  const auto found = search();
  ASSERT_EQ(found.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(transceivers[i].address);
    const s_link_entry expected = direct_link(L"", transceivers[i]);
    EXPECT_EQ(found[i].serial_number, transceivers[i].serial);
    EXPECT_EQ(found[i].link_port, expected.port);
    EXPECT_EQ(found[i].link_params, expected.param);
    const uint8_t ip[4] = {127, 0, 0, uint8_t(2 + i)};
    EXPECT_EQ(0, std::memcmp(found[i].ip, ip, 4));
    EXPECT_EQ(found[i].mac[5], i);
    EXPECT_EQ(found[i].type_code, 196);
    EXPECT_EQ(found[i].lf_frequency, 50000u);
    EXPECT_EQ(found[i].hf_frequency, 200000u);
    EXPECT_EQ(m_fakes[i]->heard().searches, 1u);
  }
}

// The link the utility makes from a search reply reaches that transceiver
// alone; the change frame follows the connect reply, and the change reply
// reports the connect reply's serial number.
TEST_F(tuner_end_to_end, change_ip_over_the_link_a_search_reply_describes) {
  const auto found = search();
  ASSERT_EQ(found.size(), 2u);
  const s_attached t = make_tuner({L"LINK1", found[0].link_port, found[0].link_params});
  s_block new_ip({127, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(t.tuner->attach(t.link, L"change_ip", &new_ip.value));
  ASSERT_TRUE(m_packets.wait([](const s_tuner_seen& s) { return !s.changes.empty(); })) << m_log.text();
  const auto change = m_packets.seen().changes.front();
  EXPECT_EQ(change.serial_number, 1001u);
  EXPECT_EQ(0, std::memcmp(change.ip, new_ip.bytes.data(), 4));
  const s_fake_heard first = m_fakes[0]->heard(), second = m_fakes[1]->heard();
  EXPECT_EQ(first.connects, 1u);
  EXPECT_EQ(first.changes, 1u);
  EXPECT_EQ(second.connects + second.changes, 0u);
}

TEST_F(tuner_end_to_end, user_frequency_by_selector) {
  const s_attached t = make_tuner(direct_link(L"LINK1", transceivers[0]));
  s_block lf = user_freq(38000, 0), hf = user_freq(210000, 1);
  ASSERT_TRUE(t.tuner->attach(t.link, L"change_user_freq", &lf.value));
  ASSERT_TRUE(m_packets.wait([](const s_tuner_seen& s) { return s.changes.size() == 1; })) << m_log.text();
  ASSERT_TRUE(t.tuner->request(L"change_user_freq", &hf.value));
  ASSERT_TRUE(m_packets.wait([](const s_tuner_seen& s) { return s.changes.size() == 2; })) << m_log.text();
  const auto changes = m_packets.seen().changes;
  EXPECT_EQ(changes[0].lf_frequency, 38000u);
  EXPECT_EQ(changes[0].hf_frequency, 200000u);
  EXPECT_EQ(changes[1].lf_frequency, 38000u);
  EXPECT_EQ(changes[1].hf_frequency, 210000u);
  for (const auto& c : changes)
    EXPECT_EQ(c.serial_number, 1001u);
  EXPECT_EQ(m_fakes[0]->heard().connects, 2u);
}

// Only a reply that reports the calibration done becomes a message.
TEST_F(tuner_end_to_end, calibration_message_only_when_done) {
  std::vector<uint8_t> b(16, 0);
  put_le16(b.data(), 0x0321);
  b[13] = 1;
  s_block calibrate(b);

  const s_attached refused = make_tuner(direct_link(L"LINK2", transceivers[1]));
  ASSERT_TRUE(refused.tuner->attach(refused.link, L"callibrate_termistor", &calibrate.value));
  ASSERT_TRUE(m_fakes[1]->wait_until([](const s_fake_heard& h) { return h.calibrations == 1; }));
  // Both links share one receiver, so the first reply is handled before the
  // second arrives.
  const s_attached done = make_tuner(direct_link(L"LINK1", transceivers[0]));
  ASSERT_TRUE(done.tuner->attach(done.link, L"callibrate_termistor", &calibrate.value));
  ASSERT_TRUE(m_packets.wait([](const s_tuner_seen& s) { return !s.messages.empty(); })) << m_log.text();
  EXPECT_FALSE(m_packets.wait([](const s_tuner_seen& s) { return s.messages.size() > 1; }, 300ms));
  const s_fake_heard heard = m_fakes[0]->heard();
  EXPECT_EQ(heard.last_calibration_flag, 1);
  EXPECT_EQ(heard.last_calibration_value, 0x0321);
}

// A refused request sends nothing: the next request's frame is the first the
// transceiver hears.
TEST_F(tuner_end_to_end, a_refused_request_sends_nothing) {
  const s_attached t = make_tuner(direct_link(L"LINK1", transceivers[1]));
  s_block short_mac(std::vector<uint8_t>(16, 0x5A));
  EXPECT_FALSE(t.tuner->attach(t.link, L"change_mac", &short_mac.value));
  EXPECT_FALSE(t.tuner->request(L"change_ip", nullptr));
  ASSERT_TRUE(t.tuner->request(L"get_id", nullptr));
  ASSERT_TRUE(m_packets.wait([](const s_tuner_seen& s) { return !s.identities.empty(); })) << m_log.text();
  EXPECT_EQ(m_packets.seen().identities.front().serial_number, 1002u);
  const s_fake_heard heard = m_fakes[1]->heard();
  EXPECT_EQ(heard.identities, 1u);
  EXPECT_EQ(heard.connects + heard.changes + heard.bad_frames, 0u);
}
