// Who may send frames on a link, from its entry.
#include <gtest/gtest.h>

#include "devices/pingnode/link_peer.h"

using namespace s_core;
using s_core::s_devices::s_link_peer;

namespace {

// Source values as the LAN link gives them: the first octet in the lowest byte.
constexpr uint32_t source(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}
constexpr uint32_t bridge = source(127, 0, 0, 7);
constexpr uint32_t stranger = source(127, 0, 0, 9);

} // namespace

TEST(link_peer, only_the_configured_peer_may_send_where_the_link_names_senders) {
  struct row {
    const char* what;
    s_link_entry entry;
    bool bridge, stranger;
  };
  const row rows[] = {
      {"the address the frames go to",
       {L"LAN1", L"0", L"enable_listen:1;dst:127.0.0.7;port_listen:5001;"},
       true,
       false},
      {"the sender the link takes",
       {L"LAN1", std::to_wstring(int32_t(bridge)), L"dst:127.0.0.255;"},
       true,
       false},
      {"a broadcast destination names nobody",
       {L"LAN1", L"0", L"enable_broadcast:1;dst:255.255.255.255;"},
       false,
       false},
      {"no destination at all", {L"LAN1", L"0", L"enable_listen:1;"}, false, false},
      {"a destination that is no address", {L"LAN1", L"0", L"dst:bridge.local;"}, false, false},
      {"a mailslot", {L"MSL1", L"kvrrxsdfull", L"tx:kosvalrxsdfull;"}, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const s_link_peer peer(r.entry);
    EXPECT_EQ(peer.accepts(bridge), r.bridge);
    EXPECT_EQ(peer.accepts(stranger), r.stranger);
    EXPECT_TRUE(peer.accepts(0)); // the link names no sender
  }
  EXPECT_TRUE(s_link_peer().accepts(0));
  EXPECT_FALSE(s_link_peer().accepts(bridge));
}

// A destination that no sender can have (a subnet's broadcast, a group, "this
// network") names nobody: with no sender filter, the link then passes nothing
// that names its sender, and the device says so.
TEST(link_peer, a_destination_no_sender_can_have_names_nobody) {
  const std::vector<std::wstring> host_broadcasts = {L"192.168.1.255", L"10.0.255.255"};
  struct row {
    const wchar_t* dst;
    uint32_t taken; // the sender it names, 0 for nobody
  };
  const row rows[] = {
      {L"192.168.1.20", source(192, 168, 1, 20)},
      {L"192.168.2.255", source(192, 168, 2, 255)}, // not one of the host's subnets
      {L"192.168.1.255", 0},
      {L"10.0.255.255", 0},
      {L"239.1.2.3", 0},
      {L"224.0.0.1", 0},
      {L"240.0.0.1", 0},
      {L"255.255.255.255", 0},
      {L"0.0.0.0", 0},
      {L"", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::string(r.dst, r.dst + wcslen(r.dst)));
    const s_link_peer peer({L"LAN1", L"0", L"dst:" + std::wstring(r.dst) + L";"}, host_broadcasts);
    EXPECT_EQ(peer.names_a_sender(), r.taken != 0);
    if (r.taken) {
      EXPECT_TRUE(peer.accepts(r.taken));
    }
    for (const uint32_t other : {source(192, 168, 1, 255), source(10, 0, 255, 255), source(239, 1, 2, 3),
                                 source(255, 255, 255, 255), source(192, 168, 1, 21)})
      EXPECT_EQ(peer.accepts(other), other == r.taken);
  }
  // The sender filter alone still names one.
  const s_link_peer filtered({L"LAN1", std::to_wstring(int32_t(bridge)), L"dst:192.168.1.255;"},
                             host_broadcasts);
  EXPECT_TRUE(filtered.names_a_sender());
  EXPECT_TRUE(filtered.accepts(bridge));
  EXPECT_FALSE(filtered.accepts(source(192, 168, 1, 255)));
  EXPECT_EQ(s_link_peer::sender_text(source(192, 168, 1, 20)), L"192.168.1.20");
}
