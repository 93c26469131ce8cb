/*
 * Reads a device node's "packs" children into a recaster configuration, checking which packet ids
 * become filter entries and which "to" value decides whether the device is disabled.
 */
#include <gtest/gtest.h>

#include "devices/recaster/packet_filter.h"
#include "shared/fourcc.h"

using namespace s_core;
using namespace s_core::s_devices;

namespace {

// Adds one "packet" child per id, in the given order, so empty ids still reach the configuration
// reader.
s_config_node packs(const wchar_t* to, std::initializer_list<const wchar_t*> ids) {
  s_config_node n{L"packs", {{L"to", to}}, {}};
  for (const wchar_t* id : ids)
    n.children.push_back({L"packet", {{L"id", id}}, {}});
  return n;
}

} // namespace

TEST(packet_filter, configuration_adds_every_packs_and_the_last_decides) {
  s_config_node device{L"device", {{L"id", L"REC1"}}, {packs(L"nmea", {L"TPW", L"", L"DPH1"})}};
  s_recaster_config c = read_recaster_config(device);
  EXPECT_FALSE(c.disabled);
  ASSERT_EQ(c.filter.size(), 2u); // the empty id adds nothing
  EXPECT_EQ(c.filter[0].value, 0x54505700u);
  EXPECT_EQ(c.filter[1].value, fourcc("DPH1"));

  device.children.push_back({L"other", {}, {{L"packet", {{L"id", L"TFI1"}}, {}}}});
  device.children.push_back(packs(L"kosval", {L"TDS"}));
  c = read_recaster_config(device);
  EXPECT_TRUE(c.disabled);
  ASSERT_EQ(c.filter.size(), 3u); // packets outside "packs" do not count
  EXPECT_EQ(c.filter[2].mask, 0xffffff00u);

  // A later "packs" with no packets still decides the destination.
  device.children.push_back(packs(L"nmea", {}));
  EXPECT_FALSE(read_recaster_config(device).disabled);
  EXPECT_TRUE(read_recaster_config(s_config_node{}).filter.empty());
}
