#include <gtest/gtest.h>

#include "platform/wformat.h"

using namespace s_core::s_platform;

TEST(wformat, original_conversions_keep_their_meaning) {
  EXPECT_EQ(format_wide(1023, L"device '%s' port %d", L"snd1", 40500), L"device 'snd1' port 40500");
  EXPECT_EQ(format_wide(1023, L"%S/%hs/%ls", "narrow", "also", L"wide"), L"narrow/also/wide");
  EXPECT_EQ(format_wide(1023, L"[%c%C]", L'\x416', 'x'), L"[\x416x]");
  EXPECT_EQ(format_wide(1023, L"%I64u %I64d %%", uint64_t(1) << 40, int64_t(-5)), L"1099511627776 -5 %");
  EXPECT_EQ(format_wide(1023, L"%-6s|%5.1f", L"ab", 2.25), L"ab    |  2.2");
}

TEST(wformat, output_is_cut_at_the_limit) {
  const std::wstring big(5000, L'x');
  const std::wstring out = format_wide(1023, L"%s", big.c_str());
  EXPECT_EQ(out.size(), 1023u);
  EXPECT_EQ(format_wide(3, L"%d", 123456), L"123");
}

TEST(wformat, conversions_of_a_format_for_checking_outside_texts) {
  EXPECT_EQ(format_conversions(L"%d of %s, 100%% %-5.2f"), L"dsf");
  EXPECT_EQ(format_conversions(L"no placeholders"), L"");
  // A trailing '%' is literal text, never a conversion reading a missing argument.
  EXPECT_EQ(format_conversions(L"50%"), L"");
  EXPECT_EQ(format_wide(100, L"50%"), L"50%");
}
