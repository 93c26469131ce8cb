// How search and service replies are merged into the transceiver list. The
// replies are handed to the core as the packet store would hand them.
#include <gmock/gmock.h>

#include <cstring>

#include "rigtune/tests/core/rigtune_fixture.h"
#include "shared/i_link.h"
#include "shared/i_packet.h"
#include "shared/i_wirehub.h"
#include "shared/packet_types.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;

namespace {

// Builds a packet from the type's code and the payload's bytes, hands it to the core the way the
// packet store would, then releases the test's reference. A failed create only ends this helper,
// since a gtest fatal assertion returns from the current function.
template <class T> void deliver(s_main_tuner* core, s_proto::s_packet_type<T> type, const T& payload) {
  s_proto::i_packet* packet = s_proto::create_packet(type.code, 0, &payload, uint16_t(sizeof payload));
  ASSERT_NE(packet, nullptr);
  core->on_packet(packet);
  packet->release();
}

// Fills a search reply where the address, the last MAC byte, the link port and the link's dst all
// follow from last_octet. Two replies with the same serial can then differ only in where the
// transceiver is.
s_data::s_search_sounder_struct search_reply(uint32_t serial, uint8_t last_octet) {
  s_data::s_search_sounder_struct r;
  r.serial_number = serial;
  const uint8_t ip[4] = {127, 0, 0, last_octet};
  std::memcpy(r.ip, ip, 4);
  r.mac[5] = last_octet;
  r.type_code = 196;
  r.lf_frequency = 38000;
  r.version = 0x0203;
  r.crc = 0xBEEF;
  // For last_octet 2: 0x7F | 2 << 24 = 0x0200007F, written as "33554559". That is the same port
  // text the installed configurations use for 127.0.0.2.
  r.link_port = std::to_wstring(int32_t(0x7F | last_octet << 24));
  r.link_params = L"enable_listen:1;enable_send:1;dst:127.0.0." + std::to_wstring(last_octet) +
                  L";proto:udp;port_listen:40501;port_send:40500;";
  return r;
}

// Counts on_changed calls and ignores each transceiver it is handed. One instance observes
// transceivers and another observes ports, so each count tells which list a reply touched.
struct s_observer final : i_trns_enumerator_listener, i_links_event_listener {
  void on_transceiver(s_transceiver_record&) override {}
  void on_changed() override { ++changes; }
  int changes = 0;
};

std::wstring link_param(s_main_tuner* core, const std::wstring& id) {
  s_io::i_link* link = core->links()->get_link(id.c_str());
  if (!link)
    return L"<none>";
  const std::wstring param = link->get_entry()->param;
  link->release();
  return param;
}

} // namespace

class replies : public rigtune_fixture {
protected:
  // The core starts on the fixture's default configuration. Both observers are registered before
  // any reply, so each test's counts start at zero.
  void SetUp() override {
    ASSERT_TRUE(start()) << m_log.text();
    m_core->add_transceiver_observer(&m_transceivers);
    m_core->set_port_observer(&m_ports);
  }
  // The observers are unregistered before the base TearDown, and only when a core exists.
  void TearDown() override {
    if (m_core) {
      m_core->remove_transceiver_observer(&m_transceivers);
      m_core->set_port_observer(nullptr);
    }
    rigtune_fixture::TearDown();
  }

  s_observer m_transceivers, m_ports;
};

// A new transceiver gets a device id and a port of its own; a second reply
// of the same serial number keeps them, and the thermistor, and takes the
// new address.
TEST_F(replies, the_same_serial_number_is_one_record) {
  // The first reply for serial 7 creates the record DEV1 with the link LINK1, and notifies each
  // observer exactly once.
  deliver(m_core, s_proto::packet_type::ssn1, search_reply(7, 2));
  s_transceiver_record* found = m_core->find_transceiver_by_sn(7);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->config.source_id, L"DEV1");
  EXPECT_EQ(found->installed, state_free);
  EXPECT_EQ(found->entry.online, 1);
  EXPECT_EQ(found->entry.link_id, L"LINK1");
  EXPECT_EQ(found->entry.version, 0x0203);
  EXPECT_EQ(found->config.lf_frequency, 38000u);
  EXPECT_EQ(found->config.hf_channel_kind, 1u);
  EXPECT_EQ(link_param(m_core, L"LINK1"), search_reply(7, 2).link_params);
  EXPECT_EQ(m_transceivers.changes, 1);
  EXPECT_EQ(m_ports.changes, 1);

  // The thermistor and the installed state are set before the second reply. This lets the asserts
  // below show that the merge keeps them rather than resetting them.
  m_core->set_thermistor(L"DEV1", 2, 0.001, 0.0002, 9e-8);
  m_core->set_transceiver_state(L"DEV1", state_installed);
  deliver(m_core, s_proto::packet_type::ssn1, search_reply(7, 9));
  EXPECT_EQ(m_core->find_transceiver_by_sn(7), found);
  EXPECT_EQ(found->config.source_id, L"DEV1");
  EXPECT_EQ(found->entry.link_id, L"LINK1");
  EXPECT_THAT(found->entry.ip, ElementsAre(127, 0, 0, 9));
  EXPECT_EQ(found->config.sha, 0.001);
  EXPECT_EQ(found->config.sensor_type, 2u);
  EXPECT_EQ(found->installed, state_installed);
  EXPECT_EQ(link_param(m_core, L"LINK1"), search_reply(7, 9).link_params);
  EXPECT_FALSE(m_core->links()->has_link(L"LINK2"));
}

TEST_F(replies, a_known_transceiver_whose_port_went_gets_a_new_one) {
  deliver(m_core, s_proto::packet_type::ssn1, search_reply(7, 2));
  // The empty id lets create_port choose one. With LINK1 still in use it picks LINK2, which frees
  // nothing for the reply below.
  s_link_entry other{L"", L"kvr_in", L"tx:kvr_out;"};
  ASSERT_TRUE(m_core->create_port(other, L"links/postwire.lci"));
  ASSERT_EQ(other.id, L"LINK2");
  m_core->remove_port(L"LINK1");
  // The record's link is gone, so the reply re-creates a link for DEV1 under the now free id
  // LINK1. The enumeration then lists the untouched LINK2, with no user, before it.
  deliver(m_core, s_proto::packet_type::ssn1, search_reply(7, 3));
  const s_transceiver_record* found = m_core->find_transceiver_by_sn(7);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->entry.link_id, L"LINK1");
  EXPECT_EQ(link_param(m_core, L"LINK1"), search_reply(7, 3).link_params);
  struct s_users final : i_links_enumerator_listener {
    void on_port_record(s_port_record& p) override {
      seen.push_back(p.link->get_entry()->id + L":" + p.user);
    }
    std::vector<std::wstring> seen;
  } users;
  m_core->enum_ports(&users);
  EXPECT_THAT(users.seen, ElementsAre(L"LINK2:", L"LINK1:DEV1"));
}

// A configuration reply installs a found transceiver and takes its type;
// the coefficients a user chose stay unless the transceiver reports its own.
TEST_F(replies, configuration_reply) {
  deliver(m_core, s_proto::packet_type::ssn1, search_reply(7, 2));
  m_core->set_thermistor(L"DEV1", 4, 0.0011, 0.00023, 8e-8);
  s_data::s_cfg_sounder_struct reply;
  reply.serial_number = 7;
  reply.type_code = 67; // low frequency with user frequencies
  reply.trawl_type = 3;
  // Taken after the thermistor call, so the assert below counts only the configuration reply's own
  // notification.
  const int before = m_transceivers.changes;
  deliver(m_core, s_proto::packet_type::cfs1, reply);
  const s_transceiver_record* t = m_core->find_transceiver_by_sn(7);
  EXPECT_EQ(t->installed, state_installed);
  EXPECT_EQ(t->config.type_code, 67);
  EXPECT_EQ(t->config.lf_channel_kind, 2u);
  EXPECT_EQ(t->config.hf_channel_kind, 1u); // kinds are only raised
  EXPECT_EQ(t->config.trawl_type, 3u);
  EXPECT_EQ(t->config.sensor_type, 4u);
  EXPECT_EQ(t->config.sha, 0.0011);
  EXPECT_EQ(m_transceivers.changes, before + 1);

  // A reply that carries a sensor type and coefficients replaces the ones the user set above.
  reply.sensor_type = 1;
  reply.sha = 0.00128042;
  reply.shb = 0.000236894;
  reply.shc = 9.1e-8;
  deliver(m_core, s_proto::packet_type::cfs1, reply);
  EXPECT_EQ(t->config.sensor_type, 1u);
  EXPECT_EQ(t->config.sha, 0.00128042);
  EXPECT_EQ(t->config.shc, 9.1e-8);
}

TEST_F(replies, change_and_identity_replies_update_the_record) {
  deliver(m_core, s_proto::packet_type::ssn1, search_reply(7, 2));
  const int transceivers = m_transceivers.changes, ports = m_ports.changes;
  s_data::s_chgset_sounder_struct change;
  change.serial_number = 7;
  const uint8_t ip[4] = {127, 0, 0, 44};
  std::memcpy(change.ip, ip, 4);
  change.lf_frequency = 40000;
  change.hf_frequency = 210000;
  // A change reply moves the address and frequencies and notifies both observers once. The
  // identity reply after it notifies only the transceiver observer.
  deliver(m_core, s_proto::packet_type::scn1, change);
  const s_transceiver_record* t = m_core->find_transceiver_by_sn(7);
  EXPECT_THAT(t->entry.ip, ElementsAre(127, 0, 0, 44));
  EXPECT_EQ(t->config.lf_frequency, 40000u);
  EXPECT_EQ(t->config.hf_frequency, 210000u);
  EXPECT_EQ(m_ports.changes, ports + 1);
  EXPECT_EQ(m_transceivers.changes, transceivers + 1);

  s_data::s_id_sn_sounder_struct identity;
  identity.serial_number = 7;
  identity.transceiver_id = 0x454B4146;
  const uint8_t mac[6] = {2, 0, 0x5E, 1, 2, 3};
  std::memcpy(identity.mac, mac, 6);
  deliver(m_core, s_proto::packet_type::sis1, identity);
  EXPECT_EQ(t->identification, 0x454B4146u);
  EXPECT_THAT(t->entry.mac, ElementsAre(2, 0, 0x5E, 1, 2, 3));
  EXPECT_EQ(m_transceivers.changes, transceivers + 2);
}

// None of the three reply kinds for the unknown serial 8 creates a record, and none notifies
// either observer.
TEST_F(replies, replies_for_unlisted_serial_numbers_are_dropped) {
  s_data::s_chgset_sounder_struct change;
  change.serial_number = 8;
  deliver(m_core, s_proto::packet_type::scn1, change);
  s_data::s_cfg_sounder_struct config;
  config.serial_number = 8;
  deliver(m_core, s_proto::packet_type::cfs1, config);
  s_data::s_id_sn_sounder_struct identity;
  identity.serial_number = 8;
  deliver(m_core, s_proto::packet_type::sis1, identity);
  EXPECT_EQ(m_core->find_transceiver_by_sn(8), nullptr);
  EXPECT_EQ(m_transceivers.changes + m_ports.changes, 0);
}
