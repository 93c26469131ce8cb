// Who may send frames on a link, from its entry.
#include <gtest/gtest.h>

#include "devices/kosval/link_peer.h"

using namespace s_core;
using s_core::s_devices::s_kosval::s_link_peer;

namespace {

// Source values as the LAN link gives them: the first octet in the lowest byte.
constexpr uint32_t source(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}
constexpr uint32_t bridge = source(127, 0, 0, 7);
constexpr uint32_t stranger = source(127, 0, 0, 9);

} // namespace

TEST(kosval_link_peer, only_the_configured_peer_may_send_where_the_link_names_senders) {
  struct row {
    const char* what;
    s_link_entry entry;
    bool bridge, stranger;
  };
  // A peer comes from a dst naming one IPv4 host, or from the entry's second field read as the
  // signed source value; the second row's number is taken even beside the dst 127.0.0.255. A
  // broadcast, missing or non-numeric destination, or a mailslot entry, names no peer, and then
  // neither source is accepted.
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
    // A source of 0 is accepted whatever the entry.
    EXPECT_TRUE(peer.accepts(0)); // the link names no sender
  }
  // A default peer accepts only 0.
  EXPECT_TRUE(s_link_peer().accepts(0));
  EXPECT_FALSE(s_link_peer().accepts(bridge));
}
