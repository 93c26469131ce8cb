/*
 * Tests how a packet id string becomes a filter value and mask, one byte for each of its first
 * four letters from the top down, and that an entry built from a short id matches types that begin
 * with those letters.
 */
#include <gtest/gtest.h>

#include "devices/pingnode/packet_id_filter.h"
#include "shared/fourcc.h"

using namespace s_core;
using namespace s_core::s_devices;

TEST(packet_id_filter, id_length_gives_value_and_mask) {
  struct row {
    const wchar_t* id;
    // One letter fills only the top byte and the mask covers just that byte; each further letter
    // adds the next lower byte to both, up to all four.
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

TEST(packet_id_filter, entry_matches_as_the_store_selects) {
  s_packet_filter_entry sc{};
  ASSERT_TRUE(make_packet_filter_entry(L"SC", sc));
  EXPECT_TRUE(sc.matches(fourcc('S', 'C', '1', 3)));
  EXPECT_TRUE(sc.matches(fourcc("SCN1")));
  EXPECT_FALSE(sc.matches(fourcc("SSS1")));
}
