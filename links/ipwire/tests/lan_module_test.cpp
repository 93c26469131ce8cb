/*
 * Exercises the LAN link module end to end. The hub loads it from its library path, and its
 * enumerator reports its name and turns a configuration entry into a link. The link's write
 * reaches a fake transceiver over loopback, and a datagram sent back raises its receive event. The
 * closing log checks show that close, then link release, then hub release leaves no leak report
 * and unloads the library exactly once.
 */
#include <gtest/gtest.h>

#include "links/ipwire/tests/udp_peer.h"
#include "shared/i_link_enumerator.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_io;

// The module as the program uses it: loaded by the link controller, links
// made from configuration entries, a round trip over loopback.
TEST(lan_module, loads_through_the_link_controller_and_carries_datagrams) {
  s_test::s_log_capture log;
  i_wirehub* hub = create_wirehub();
  const wchar_t* path = L"links/ipwire.lci";
  ASSERT_TRUE(hub->load_module(path)) << log.text();
  i_link_enumerator* e = hub->get_enumerator(path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::wstring(e->get_name()), L"LAN");
  const s_link_entry entry{L"sounder", L"0",
                           L"enable_listen:1;enable_send:1;port_listen:40501;port_send:40500;dst:127.0.0.7;"};
  ASSERT_TRUE(hub->add_link(e, &entry));
  // The test gives back its enumerator reference once the link is added; the link fetched later
  // through the hub still works.
  e->release();

  // Only loopback in this namespace: no interface to offer.
  s_variant index;
  index.set_uchar(0);
  EXPECT_FALSE(hub->get_param(path, L"interface", &index));

  i_link* link = hub->get_link(L"sounder");
  ASSERT_NE(link, nullptr);
  s_test::s_sink_log got;
  got.subscribe(link);
  ASSERT_TRUE(link->open(3));
  // Bound to the dst address and port_send of the entry, so the link's write lands here.
  s_test::s_udp_peer transceiver("127.0.0.7", 40500);
  const std::vector<uint8_t> command(64, 0x5a);
  link->write(command.data(), unsigned(command.size()));
  std::vector<uint8_t> d;
  ASSERT_TRUE(transceiver.receive(d));
  EXPECT_EQ(d, command);
  ASSERT_TRUE(transceiver.send_to("127.0.0.1", 40501, std::vector<uint8_t>(900, 0x11)));
  ASSERT_TRUE(got.wait_events(1));
  EXPECT_EQ(got.events()[0].data.size(), 900u);
  EXPECT_TRUE(got.unsubscribe(link));
  link->close();
  link->release();
  hub->release();
  EXPECT_EQ(log.count("Leak"), 0u) << log.text();
  EXPECT_EQ(log.count("Unloaded library"), 1u) << log.text();
}
