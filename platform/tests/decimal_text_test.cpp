/*
 * Holds decimal_to_int and decimal_to_double to the C library's way of reading numbers, and
 * fixed_decimal_text to printf's fixed form with a given count of decimals. Reading skips leading
 * blanks, takes one optional sign and stops at the first character that cannot continue the
 * number. Text with no number gives 0. The last test switches to a locale whose decimal separator
 * is a comma, and shows that these functions still use a point while the C library does not.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/decimal_text.h"
#include "tests/support/comma_locale.h"

using namespace s_core::s_platform;

// Integers that overflow saturate at the int64_t limits rather than wrapping. A digit from outside
// ASCII ends the number like any other letter.
TEST(decimal_text, integers_read_like_the_c_library) {
  const struct {
    const wchar_t* text;
    int64_t value;
  } cases[] = {
      {L"", 0},
      {L"abc", 0},
      {L"42", 42},
      {L"  -17", -17},
      {L"+8", 8},
      {L"12abc", 12},
      {L"4294967295", 4294967295LL},
      {L"--3", 0},
      {L"- 3", 0},
      {L"99999999999999999999", std::numeric_limits<int64_t>::max()},
      {L"-99999999999999999999", std::numeric_limits<int64_t>::min()},
      {L"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {L"\u0663", 0}, // an Arabic-Indic digit is no digit here
  };
  for (const auto& c : cases)
    EXPECT_EQ(decimal_to_int(c.text), c.value) << '"' << std::wstring(c.text).size() << '"';
}

// Unlike the integers, a value beyond the double range ("1e999") is expected to read as 0.0, not
// as a saturated value.
TEST(decimal_text, doubles_read_like_the_c_library) {
  const struct {
    const wchar_t* text;
    double value;
  } cases[] = {
      {L"", 0.0},
      {L"x1", 0.0},
      {L"0.001128", 0.001128},
      {L" -2.5e-3", -2.5e-3},
      {L"+1.25", 1.25},
      {L"3.5 ohm", 3.5},
      {L"8.5e-8", 8.5e-8},
      {L"1e999", 0.0},
      {L"+-1", 0.0},
      {L".5", 0.5},
      {L"7", 7.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(decimal_to_double(c.text), c.value) << std::wstring(c.text).size();
}

TEST(decimal_text, fixed_text_has_the_printf_form) {
  EXPECT_EQ(fixed_decimal_text(0.001128, 9), L"0.001128000");
  // Rounding to nine decimals: 8.5e-8 is 0.000000085 exactly at that precision, so no digit is
  // lost.
  EXPECT_EQ(fixed_decimal_text(8.5e-8, 9), L"0.000000085");
  EXPECT_EQ(fixed_decimal_text(-1.5, 9), L"-1.500000000");
  EXPECT_EQ(fixed_decimal_text(0.0, 9), L"0.000000000");
  // Too long for 31 characters: the exponent form, which reads back whole.
  const std::wstring huge = fixed_decimal_text(1.5e30, 9);
  EXPECT_EQ(huge, L"1.5e+30");
  // The exponent fallback keeps every significant digit here, so writing the text and reading it
  // back returns the same double.
  EXPECT_EQ(decimal_to_double(huge), 1.5e30);
}

// A locale whose decimal separator is a comma changes nothing.
TEST(decimal_text, the_locale_does_not_matter) {
  s_core::s_test::s_comma_locale comma;
  if (!comma.active())
    GTEST_SKIP() << "the test locale was not made";
  ASSERT_EQ(std::to_string(0.5), "0,500000"); // the C library does follow it
  EXPECT_EQ(fixed_decimal_text(0.001128, 9), L"0.001128000");
  EXPECT_DOUBLE_EQ(decimal_to_double(L"0.001128"), 0.001128);
  // The comma is not a separator for the reader, so "0,5" stops after the "0" and gives 0.
  EXPECT_DOUBLE_EQ(decimal_to_double(L"0,5"), 0.0);
}
