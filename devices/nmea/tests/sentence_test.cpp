#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "devices/nmea/s_nmea_sentence.h"
#include "devices/nmea/tests/nmea_test_data.h"

using s_core::s_nmea::s_nmea_sentence;

namespace {

// Header and fields of one text; `valid` from the field parser.
bool parse(s_nmea_sentence& s, const std::string& text, bool& valid) {
  valid = false;
  if (!s.parse_header(text.data(), static_cast<unsigned>(text.size())))
    return false;
  s.parse_fields(text.data(), static_cast<unsigned>(text.size()), valid);
  return true;
}

std::string with_checksum(const std::string& body) {
  unsigned x = 0;
  for (char c : body)
    x ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", x);
  return "$" + body + tail;
}

} // namespace

TEST(sentence, zda_parses_into_talker_formatter_and_fields) {
  for (const std::string text :
       {"$GPZDA,172809.45,12,07,1996,00,00*61\r\n", "$GPZDA,172809.45,12,07,1996,00,00*61\n"}) {
    s_nmea_sentence s;
    bool valid;
    ASSERT_TRUE(parse(s, text, valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(s.talker(), "GP");
    EXPECT_STREQ(s.talker_wide(), L"GP");
    EXPECT_EQ(s.formatter(), "ZDA");
    EXPECT_TRUE(s.is_formatter(L"ZDA"));
    ASSERT_EQ(s.field_count(), 6u);
    EXPECT_STREQ(s.field(0).text, "172809.45");
    EXPECT_EQ(s.field(0).length, 9);
    EXPECT_EQ(s.field(0).integer_digits, 6);
    EXPECT_EQ(s.field(0).fraction_digits, 2);
    EXPECT_STREQ(s.field(3).text, "1996");
    EXPECT_EQ(s.received_checksum(), 0x61u);
    EXPECT_EQ(s.computed_checksum(), 0x61u);
  }
}

TEST(sentence, checksum_rules) {
  struct row {
    const char* text;
    bool valid;
  };
  const row rows[] = {
      {"$GPZDA,172809.45,12,07,1996,00,00*61\r\n", true},
      {"$GPZDA,172809.45,12,07,1996,00,00*6a\r\n", false},
      {"$GPZDA,172809.45,12,07,1997,00,00*61\r\n", false}, // one digit changed
      {"$GPZDA,172809.45,12,07,1997,00,00*60\r\n", true},
      {"$GPZDA,172809.45,12,07,1996,00,00\r\n", true}, // the checksum is optional
      {"$GPZDA,172809.45,12,07,1996,00,00*6", true},   // too close to the end to read
      {"$GPZDA,172809.45,12,07,1996,00,00*ZZ\r\n", false},
  };
  for (const auto& r : rows) {
    s_nmea_sentence s;
    bool valid;
    ASSERT_TRUE(parse(s, r.text, valid)) << r.text;
    EXPECT_EQ(valid, r.valid) << r.text;
  }
}

TEST(sentence, any_byte_changed_before_the_star_invalidates) {
  const std::string good = "$GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,130694,004.2,W*70\r\n";
  const size_t star = good.find('*');
  for (size_t i = 1; i < star; ++i) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x01);
    if (bad[i] == '\r' || bad[i] == '\n' || bad[i] == '*')
      continue; // those end the sentence instead
    s_nmea_sentence s;
    bool valid;
    ASSERT_TRUE(parse(s, bad, valid));
    EXPECT_FALSE(valid) << "byte " << i;
  }
}

TEST(sentence, digit_counts) {
  struct row {
    const char* field;
    uint8_t length, integer_digits, fraction_digits;
  };
  const row rows[] = {
      {"-12.5", 5, 3, 1},     // the sign counts as an integer digit
      {"5530.1234", 9, 4, 4}, //
      {"02010.5", 7, 5, 1},   //
      {"17.", 3, 2, 0},       //
      {".25", 3, 0, 2},       //
      {"1.2.3", 5, 1, 3},     // only the first point divides
      {"N", 1, 1, 0},         //
      {"", 0, 0, 0},          // two commas in a row
  };
  for (const auto& r : rows) {
    s_nmea_sentence s;
    bool valid;
    ASSERT_TRUE(parse(s, std::string("$IIMTW,") + r.field + ",C\r\n", valid));
    ASSERT_TRUE(valid);
    ASSERT_EQ(s.field_count(), 2u);
    EXPECT_STREQ(s.field(0).text, r.field);
    EXPECT_EQ(s.field(0).length, r.length) << r.field;
    EXPECT_EQ(s.field(0).integer_digits, r.integer_digits) << r.field;
    EXPECT_EQ(s.field(0).fraction_digits, r.fraction_digits) << r.field;
  }
}

TEST(sentence, empty_fields_and_text_before_the_first_comma) {
  s_nmea_sentence s;
  bool valid;
  ASSERT_TRUE(parse(s, with_checksum("GPGGAX,,1,,"), valid));
  EXPECT_TRUE(valid); // the stray X enters the checksum
  ASSERT_EQ(s.field_count(), 4u);
  EXPECT_FALSE(s.has_value(0));
  EXPECT_STREQ(s.field(0).text, "");
  EXPECT_EQ(s.field_text(1), "1");
  EXPECT_FALSE(s.has_value(3)); // a comma just before the star
  EXPECT_FALSE(s.has_value(4)); // past the last field
}

TEST(sentence, header_refusals) {
  s_nmea_sentence s;
  bool valid;
  EXPECT_FALSE(parse(s, "$GPZDA,", valid));         // 7 bytes
  EXPECT_FALSE(parse(s, "GPZDA,1,2,3\r\n", valid)); // no "$"
  EXPECT_FALSE(parse(s, "!AIVDM,1,1\r\n", valid));  // another start
  EXPECT_TRUE(parse(s, "$PGRME,15.0\r\n", valid));  // proprietary: cut the same way
  EXPECT_EQ(s.talker(), "PG");
  EXPECT_EQ(s.formatter(), "RME");
  EXPECT_FALSE(s.is_formatter(L"RM"));
  EXPECT_TRUE(s.is_formatter(L"RMEX"));
  EXPECT_FALSE(s.is_formatter(nullptr));
}

TEST(sentence, many_fields_and_long_fields) {
  std::string body = "GPGSV"; // 34 fields, as receivers send them
  for (int i = 0; i < 34; ++i)
    body += "," + std::to_string(i);
  s_nmea_sentence s;
  bool valid;
  ASSERT_TRUE(parse(s, with_checksum(body), valid));
  EXPECT_TRUE(valid);
  ASSERT_EQ(s.field_count(), 34u);
  EXPECT_EQ(s.field_text(33), "33");

  std::string too_many = "GPXXX";
  for (unsigned i = 0; i <= s_nmea_sentence::max_fields; ++i)
    too_many += ",1";
  ASSERT_TRUE(parse(s, with_checksum(too_many), valid));
  EXPECT_FALSE(valid);
  EXPECT_LE(s.field_count(), s_nmea_sentence::max_fields);

  const std::string longest(s_nmea_sentence::max_field_text, '9');
  ASSERT_TRUE(parse(s, with_checksum("IIMTW," + longest + ",C"), valid));
  EXPECT_TRUE(valid);
  EXPECT_EQ(s.field_text(0), longest);
  ASSERT_TRUE(parse(s, with_checksum("IIMTW," + longest + "9,C"), valid));
  EXPECT_FALSE(valid);
  EXPECT_EQ(s.field(0).text[s_nmea_sentence::max_field_text], 0);
}

TEST(sentence, every_capture_sentence_parses_valid) {
  for (const std::string& line : nmea_test_lines(nmea_test_capture())) {
    s_nmea_sentence s;
    bool valid;
    ASSERT_TRUE(parse(s, line, valid)) << line;
    EXPECT_TRUE(valid) << line;
    const std::string before_star = line.substr(0, line.find('*'));
    EXPECT_EQ(s.field_count(), std::count(before_star.begin(), before_star.end(), ',')) << line;
  }
}
