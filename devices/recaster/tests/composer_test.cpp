#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "devices/recaster/s_nmea_composer.h"

using s_core::s_nmea::s_nmea_composer;

namespace {

struct number_case {
  double value;
  unsigned integer_digits;
  unsigned fraction_digits;
  const char* text;
};

} // namespace

TEST(composer, numbers_are_rounded_once_and_padded) {
  const number_case cases[] = {
      {7.3, 1, 1, "7.3"},       // truncating the scaled fraction gave 7.2
      {17.9, 2, 1, "17.9"},     // a common water temperature, once written as 17.8
      {7.5, 3, 2, "007.50"},    //
      {5.3, 2, 1, "05.3"},      //
      {12.34, 2, 1, "12.3"},    //
      {0.1 + 0.2, 1, 1, "0.3"}, //
      {9.96, 1, 1, "10.0"},     // rounding carries into the integer part
      {-0.5, 1, 1, "-0.5"},     // the sign stands before a zero integer part
      {-12.5, 3, 1, "-012.5"},  // a sign read from NMEA counts as an integer digit
      {-0.04, 1, 1, "0.0"},     // no minus sign on a value that rounds to zero
      {12.0, 2, 0, "12."},      // no fraction digits: the point stays
      {12.6, 2, 0, "13."},      //
      {0.5, 0, 1, ".5"},        // a field read as ".5" is written back alike
      {1234.5, 2, 1, "1234.5"}, // the integer count is a minimum
  };
  s_nmea_composer c;
  ASSERT_TRUE(c.set_header(L"SD", 1, L"MTW"));
  for (const number_case& t : cases) {
    SCOPED_TRACE(t.text);
    ASSERT_TRUE(c.set_number(t.value, t.integer_digits, 0, t.fraction_digits));
    const auto& f = c.field(0);
    EXPECT_STREQ(f.text, t.text);
    EXPECT_EQ(f.length, std::strlen(t.text));
    EXPECT_EQ(f.integer_digits, t.integer_digits);
    EXPECT_EQ(f.fraction_digits, t.fraction_digits);
  }
}

TEST(composer, digit_counts_from_outside_are_clamped_to_the_field) {
  s_nmea_composer c;
  ASSERT_TRUE(c.set_header(L"SD", 2, L"MTW"));
  // A received field may claim up to 63 digits on either side of the point.
  ASSERT_TRUE(c.set_number(-1.5, 63, 0, 63));
  const auto& f = c.field(0);
  EXPECT_EQ(f.fraction_digits, s_nmea_composer::max_fraction_digits);
  EXPECT_EQ(f.length, std::strlen(f.text));
  EXPECT_LE(f.length, s_nmea_composer::field_text_capacity);
  EXPECT_EQ(std::string(f.text), "-" + std::string(f.integer_digits - 1, '0') + "1.500000000");
  EXPECT_EQ(f.length, 1 + f.integer_digits + 1 + f.fraction_digits);

  // The largest value that still fits 64 bits after scaling is written exactly.
  ASSERT_TRUE(c.set_number(9e9, 1, 1, 9));
  EXPECT_STREQ(c.field(1).text, "9000000000.000000000");
}

TEST(composer, values_that_cannot_be_written_leave_the_field_empty) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 1e300, 1e10};
  s_nmea_composer c;
  ASSERT_TRUE(c.set_header(L"SD", 1, L"MTW"));
  for (double v : bad) {
    SCOPED_TRACE(v);
    ASSERT_TRUE(c.set_number(1.0, 1, 0, 1));
    EXPECT_FALSE(c.set_number(v, 2, 0, 9));
    EXPECT_EQ(c.field(0).length, 0u);
    EXPECT_STREQ(c.field(0).text, "");
  }
  EXPECT_EQ(c.compose(), "$SDMTW,*75\r\n");
}

TEST(composer, golden_sentence_and_reuse_of_the_record) {
  s_nmea_composer c;
  ASSERT_TRUE(c.set_header(L"SD", 2, L"MTW"));
  c.set_number(12.34, 2, 0, 1);
  c.set_char(1, 'C');
  EXPECT_EQ(c.compose(), "$SDMTW,12.3,C*04\r\n");
  EXPECT_EQ(c.talker(), L"SD");
  EXPECT_EQ(c.formatter(), L"MTW");

  // A new header clears the fields of the last sentence.
  ASSERT_TRUE(c.set_header(L"TS", 3, L"TFI"));
  c.set_digit(1, 0);
  EXPECT_EQ(c.field(1).length, 1u);
  EXPECT_EQ(c.field(1).integer_digits, 1u);
  EXPECT_EQ(c.compose(), "$TSTFI,,0,*40\r\n");

  ASSERT_TRUE(c.set_header(L"TS", 0, L"TFI"));
  EXPECT_EQ(c.compose(), "$TSTFI*5C\r\n");
}

TEST(composer, refuses_what_would_break_the_sentence) {
  s_nmea_composer c;
  EXPECT_TRUE(c.compose().empty()); // nothing before a header
  const wchar_t* bad_talkers[] = {nullptr, L"", L"S", L"S,", L"$S", L"S*", L"S\r", L"\x416S"};
  for (const wchar_t* t : bad_talkers) {
    EXPECT_FALSE(c.set_header(t, 1, L"MTW"));
    EXPECT_TRUE(c.compose().empty());
  }
  EXPECT_FALSE(c.set_header(L"SD", 1, L"MT"));
  EXPECT_FALSE(c.set_header(L"SD", s_nmea_composer::max_fields + 1, L"MTW"));
  // Longer texts contribute their first characters only.
  ASSERT_TRUE(c.set_header(L"SDX", 1, L"MTWX"));
  EXPECT_FALSE(c.set_number(1.0, 1, 1, 1));
  EXPECT_FALSE(c.set_digit(1, 1));
  EXPECT_FALSE(c.set_char(1, 'C'));
  EXPECT_EQ(c.compose().substr(0, 7), "$SDMTW,");
}

TEST(composer, the_longest_sentence_fits_its_buffer) {
  s_nmea_composer c;
  ASSERT_TRUE(c.set_header(L"SD", s_nmea_composer::max_fields, L"MTW"));
  for (unsigned i = 0; i < s_nmea_composer::max_fields; ++i)
    ASSERT_TRUE(c.set_number(-1.5, 255, i, 255));
  const std::string_view s = c.compose();
  EXPECT_EQ(s.size(), 6 + s_nmea_composer::max_fields * (1 + s_nmea_composer::field_text_capacity) + 5);
  EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
}
