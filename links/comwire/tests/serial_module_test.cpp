/*
 * Tests the serial enumerator with an injected device scan, then loads the real module through the
 * wirehub link controller. The injected scan shows how the listing is filtered, numbered,
 * deduplicated and ordered, and that each enumeration scans again. The module test checks the
 * enumerator's name, a link created from an entry, its type GUID and the absence of leak reports
 * after release.
 */
#include <gtest/gtest.h>

#include "links/comwire/s_serial_enumerator.h"
#include "shared/i_link.h"
#include "shared/s_variant.h"
#include "tests/support/fake_serial_system.h"
#include "tests/support/log_capture.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_io;

namespace {

struct s_port_list : i_link_enumerator_listener {
  // Records the enumerator and a copy of every entry it is given, and returns true for each one.
  bool on_port(i_link_enumerator* enumerator, s_link_entry* entry) override {
    from = enumerator;
    entries.push_back(*entry);
    return true;
  }
  i_link_enumerator* from = nullptr;
  std::vector<s_link_entry> entries;
};

} // namespace

TEST(serial_module, enumerate_reports_present_ports_in_ascending_number) {
  s_test::s_fake_serial_system system;
  int scans = 0;
  auto* e = new s_serial_enumerator(system, [&] {
    ++scans;
    // The list holds a duplicate ttyS9 and a ttyS3 without hardware, out of order.
    return std::vector<s_tty_device>{{"/dev/ttyUSB1", true},
                                     {"/dev/ttyS9", true},
                                     {"/dev/ttyS8", true},
                                     {"/dev/ttyS9", true},
                                     {"/dev/ttyS3", false}};
  });
  s_port_list list;
  e->enumerate(&list);
  EXPECT_EQ(list.from, e);
  ASSERT_EQ(list.entries.size(), 3u);
  // Traced: ttyS8 gives 9, and both ttyS9 entries give a single 10. ttyUSB1 gives 101, and ttyS3
  // is skipped as absent. Entries carry only the port text, with empty name and parameters.
  EXPECT_EQ(list.entries[0], (s_link_entry{L"", L"9", L""}));
  EXPECT_EQ(list.entries[1].port, L"10");
  EXPECT_EQ(list.entries[2].port, L"101");

  // Each enumeration starts afresh.
  s_port_list again;
  e->enumerate(&again);
  // The scan function is called again for the second enumeration rather than reused.
  EXPECT_EQ(scans, 2);
  EXPECT_EQ(again.entries, list.entries);
  e->release();
}

TEST(serial_module, loads_through_the_link_controller) {
  s_test::s_log_capture log;
  i_wirehub* hub = create_wirehub();
  const wchar_t* path = L"links/comwire.lci";
  ASSERT_TRUE(hub->load_module(path)) << log.text();
  i_link_enumerator* e = hub->get_enumerator(path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::wstring(e->get_name()), L"COM");
  s_variant value;
  // The enumerator has no "interface" parameter.
  EXPECT_FALSE(e->get_param(L"interface", &value));

  // No port of the machine is assumed: the real listing only has to hold
  // port numbers.
  s_port_list ports;
  e->enumerate(&ports);
  for (const auto& p : ports.entries)
    EXPECT_FALSE(p.port.empty());

  const s_link_entry entry{L"nmea", L"299", L"speed:38400;"};
  ASSERT_TRUE(hub->add_link(e, &entry));
  e->release();
  i_link* link = hub->get_link(L"nmea");
  ASSERT_NE(link, nullptr);
  s_guid guid{};
  EXPECT_EQ(link->get_type_guid(&guid), &guid);
  // The link writes its type GUID into the caller's struct and returns that same pointer.
  EXPECT_EQ(guid, (s_guid{0x3F29C8B1, 0x97BF, 0x421D, {0x9A, 0x5E, 0x82, 0xDD, 0xC7, 0xB7, 0xDF, 0xD3}}));
  EXPECT_FALSE(link->is_open());
  link->release();
  hub->release();
  // No leak is logged once the link and the hub are released.
  EXPECT_EQ(log.count("Leak"), 0u) << log.text();
}
