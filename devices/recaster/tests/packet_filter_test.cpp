#include <gtest/gtest.h>

#include "devices/recaster/packet_filter.h"
#include "shared/fourcc.h"

using namespace s_core;
using namespace s_core::s_devices;

TEST(packet_filter, id_length_gives_value_and_mask) {
  struct row {
    const wchar_t* id;
    uint32_t value;
    uint32_t mask;
  } const rows[] = {
      {L"T", 0x54000000u, 0xff000000u},
      {L"TD", 0x54440000u, 0xffff0000u},
      {L"TDS", 0x54445300u, 0xffffff00u},
      {L"TDS1", fourcc("TDS1"), 0xffffffffu},
      {L"TDS1XYZ", fourcc("TDS1"), 0xffffffffu},   // letters after the fourth are ignored
      {L"\x0154PW1", fourcc("TPW1"), 0xffffffffu}, // only the low 8 bits of a letter count
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(r.id)));
    s_packet_filter_entry e{};
    ASSERT_TRUE(make_packet_filter_entry(r.id, e));
    EXPECT_EQ(e.value, r.value);
    EXPECT_EQ(e.mask, r.mask);
  }
  s_packet_filter_entry e{1, 2};
  EXPECT_FALSE(make_packet_filter_entry(L"", e));
}

namespace {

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

  device.children.push_back(packs(L"nmea", {}));
  EXPECT_FALSE(read_recaster_config(device).disabled);
  EXPECT_TRUE(read_recaster_config(s_config_node{}).filter.empty());
}
