#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/nmea/nmea_groups.h"

using namespace s_core;
using namespace s_core::s_nmea;

TEST(groups, query_hands_out_the_table_in_a_pointer_sized_block) {
  s_variant value;
  ASSERT_TRUE(query_nmea_groups(L"groups", &value));
  EXPECT_EQ(value.kind, var_blob);
  EXPECT_FALSE(value.owns);
  const void* block = value.blob(sizeof(void*));
  ASSERT_NE(block, nullptr);
  const nmea_group_table table = *static_cast<const nmea_group_table*>(block);

  struct row {
    const wchar_t* name;
    std::vector<std::wstring> formatters;
    uint32_t is_output;
  };
  const row expected[] = {
      {L"Time", {L"RMC", L"GNS", L"GGA", L"GLL", L"ZDA"}, 0},
      {L"Date", {L"RMC", L"ZDA"}, 0},
      {L"Coordinates", {L"RMC", L"GNS", L"GGA", L"GLL"}, 0},
      {L"Speed", {L"VTG"}, 0},
      {L"Heading", {L"VTG"}, 0},
      {L"Tmp. Water", {L"MTW"}, 0},
      {L"Sounder Depth", {L"DBT"}, 1},
      {L"TS Depth", {L"DBT"}, 1},
      {L"TS Position", {L"TPT"}, 1},
      {L"TS Catch Sensor", {L"TFI"}, 1},
  };
  size_t i = 0;
  for (; table[i]; ++i) {
    ASSERT_LT(i, std::size(expected));
    EXPECT_STREQ(table[i]->name, expected[i].name);
    std::vector<std::wstring> formatters;
    for (const wchar_t* const* f = table[i]->formatters; *f; ++f)
      formatters.emplace_back(*f);
    EXPECT_EQ(formatters, expected[i].formatters) << i;
    EXPECT_EQ(table[i]->is_output, expected[i].is_output) << i;
  }
  EXPECT_EQ(i, std::size(expected));
}

TEST(groups, other_queries_leave_the_value_alone) {
  s_variant value;
  value.set_int(7);
  EXPECT_FALSE(query_nmea_groups(L"group", &value));
  EXPECT_FALSE(query_nmea_groups(L"", &value));
  EXPECT_FALSE(query_nmea_groups(nullptr, &value));
  EXPECT_EQ(value.kind, var_int);
  EXPECT_EQ(value.value.i, 7);
}
