#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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

TEST(sentence, checksum_and_form_rules) {
  using e = s_nmea_sentence::e_fault;
  struct row {
    std::string text;
    e fault; // fault_none: valid
  };
  const row rows[] = {
      {"$GPZDA,172809.45,12,07,1996,00,00*61\r\n", e::fault_none},
      {"$GPZDA,172809.45,12,07,1996,00,00*6a\r\n", e::fault_checksum},
      {"$GPZDA,172809.45,12,07,1997,00,00*61\r\n", e::fault_checksum}, // one digit changed
      {"$GPZDA,172809.45,12,07,1997,00,00*60\r\n", e::fault_none},
      {"$GPZDA,172809.45,12,07,1996,00,00\r\n", e::fault_none}, // the checksum is optional
      {"$GPZDA,172809.45,12,07,1996,00,00\r", e::fault_none},   // CR alone ends it too
      {"$GPZDA,172809.45,12,07,1996,00,00*6", e::fault_none},   // too close to the end to read
      {"$GPZDA,172809.45,12,07,1996,00,00*ZZ\r\n", e::fault_malformed},
      {"$GPZDA,172809.45,12,07,1996,00,00*\r\n", e::fault_malformed},
      {"$GPZDA,172809.45,12,07,1996,00,00*61\x93\x07\r\n", e::fault_malformed}, // bytes after the checksum
      // Bytes read at a wrong baud rate are not printable.
      {"$GPRMC,\x81\xe4\x12,A\r\n", e::fault_malformed},
      {"$GPRMC,12\t5,A\r\n", e::fault_malformed},
      {"$GPRMC,12 5,A~\r\n", e::fault_none},
  };
  for (const auto& r : rows) {
    s_nmea_sentence s;
    bool valid;
    ASSERT_TRUE(parse(s, r.text, valid)) << r.text;
    EXPECT_EQ(valid, r.fault == e::fault_none) << r.text;
    EXPECT_EQ(s.fault(), r.fault) << r.text;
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
    parse(s, bad, valid); // a damaged address is refused before the fields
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

TEST(sentence, empty_fields) {
  s_nmea_sentence s;
  bool valid;
  ASSERT_TRUE(parse(s, sentence("GPGGA,,1,,"), valid));
  EXPECT_TRUE(valid);
  ASSERT_EQ(s.field_count(), 4u);
  EXPECT_FALSE(s.has_value(0));
  EXPECT_STREQ(s.field(0).text, "");
  EXPECT_EQ(s.field_text(1), "1");
  EXPECT_FALSE(s.has_value(3)); // a comma just before the star
  EXPECT_FALSE(s.has_value(4)); // past the last field
}

TEST(sentence, addresses) {
  struct row {
    std::string text;
    bool accepted;
    const char* talker = "";
    const char* formatter = "";
    bool proprietary = false;
  };
  const row rows[] = {
      {"$GPZDA,1,2,3\r\n", true, "GP", "ZDA"},
      {"$U1DBT,1,2,3\r\n", true, "U1", "DBT"},
      {"$GPXXX*4F\r\n", true, "GP", "XXX"},
      {"$GPZDA\r\n\r\n", true, "GP", "ZDA"},
      // Proprietary: "P", a maker and a type; neither talker nor formatter.
      {"$PGRME,15.0\r\n", true, "", "", true},
      {"$PMGNST,02.12,3,T\r\n", true, "", "", true},
      {"$PUBX,00,1\r\n", true, "", "", true},
      {"$PMTK001,604,3\r\n", true, "", "", true},
      {"$PABCDEFGHI,1\r\n", true, "", "", true},
      {"$PABCDEFGHIJ,1\r\n", false}, // longer than a maker and a type
      {"$PAB,1,2,3,4\r\n", false},
      // Anything else is no sentence.
      {"$GPZDA,", false},         // 7 bytes
      {"GPZDA,1,2,3\r\n", false}, // no "$"
      {"!AIVDM,1,1\r\n", false},  // another start
      {"$GPZD,1,2,3\r\n", false},
      {"$GPGGAX,,1,,\r\n", false},
      {"$gpzda,1,2,3\r\n", false},
      {"$GP-DA,1,2,3\r\n", false},
      {"$GP\232DA,1,2,3\r\n", false}, // 0x9a, a byte beyond ASCII (octal: a hex escape takes "DA" too)
      {"$GPZDA;1,2,3\r\n", false},
  };
  for (const auto& r : rows) {
    s_nmea_sentence s;
    ASSERT_EQ(s.parse_header(r.text.data(), static_cast<unsigned>(r.text.size())), r.accepted) << r.text;
    if (!r.accepted)
      continue;
    EXPECT_EQ(s.talker(), r.talker) << r.text;
    EXPECT_EQ(s.formatter(), r.formatter) << r.text;
    EXPECT_EQ(s.is_proprietary(), r.proprietary) << r.text;
    EXPECT_EQ(std::wstring(s.talker_wide()), std::wstring(r.talker, r.talker + std::strlen(r.talker)));
    bool valid;
    s.parse_fields(r.text.data(), static_cast<unsigned>(r.text.size()), valid);
    EXPECT_TRUE(valid) << r.text;
  }
  s_nmea_sentence s;
  const std::string zda = "$GPZDA,1\r\n";
  ASSERT_TRUE(s.parse_header(zda.data(), static_cast<unsigned>(zda.size())));
  EXPECT_TRUE(s.is_formatter(L"ZDA"));
  EXPECT_TRUE(s.is_formatter(L"ZDAX"));
  EXPECT_FALSE(s.is_formatter(L"ZD"));
  EXPECT_FALSE(s.is_formatter(nullptr));
  const std::string garmin = "$PGRMZ,1\r\n";
  ASSERT_TRUE(s.parse_header(garmin.data(), static_cast<unsigned>(garmin.size())));
  EXPECT_FALSE(s.is_formatter(L"GRM")); // a maker is no formatter
  EXPECT_EQ(s.address(), "PGRMZ");
}

TEST(sentence, many_fields_and_long_fields) {
  std::string body = "GPGSV"; // 34 fields, as receivers send them
  for (int i = 0; i < 34; ++i)
    body += "," + std::to_string(i);
  s_nmea_sentence s;
  bool valid;
  ASSERT_TRUE(parse(s, sentence(body), valid));
  EXPECT_TRUE(valid);
  ASSERT_EQ(s.field_count(), 34u);
  EXPECT_EQ(s.field_text(33), "33");

  std::string too_many = "GPXXX";
  for (unsigned i = 0; i <= s_nmea_sentence::max_fields; ++i)
    too_many += ",1";
  ASSERT_TRUE(parse(s, sentence(too_many), valid));
  EXPECT_FALSE(valid);
  EXPECT_LE(s.field_count(), s_nmea_sentence::max_fields);

  const std::string longest(s_nmea_sentence::max_field_text, '9');
  ASSERT_TRUE(parse(s, sentence("IIMTW," + longest + ",C"), valid));
  EXPECT_TRUE(valid);
  EXPECT_EQ(s.field_text(0), longest);
  ASSERT_TRUE(parse(s, sentence("IIMTW," + longest + "9,C"), valid));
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

// A receiver that doubles the start may count the second "$" into its sum:
// such a sentence is taken, and passed on with the sum of a plain one.
TEST(sentence, a_checksum_that_counted_a_doubled_start) {
  struct row {
    std::string text; // as the buffer hands it out: from the last "$"
    bool taken;
    std::string after;
  };
  const row rows[] = {
      // 0x61 ^ '$' = 0x45
      {"$GPZDA,172809.45,12,07,1996,00,00*45\r\n", true, "$GPZDA,172809.45,12,07,1996,00,00*61\r\n"},
      {"$GPZDA,172809.45,12,07,1996,00,00*45", true, "$GPZDA,172809.45,12,07,1996,00,00*61"},
      {"$GPZDA,172809.45,12,07,1996,00,00*44\r\n", false, ""},    // wrong by another byte
      {"$GPZDA,172809.45,12,07,1996,00,00*61\r\n", false, ""},    // nothing to take: valid as it is
      {"$GPZDA,172809.45,12,07,1996,0\x01,00*45\r\n", false, ""}, // malformed, not a sum
  };
  for (const auto& r : rows) {
    s_nmea_sentence s;
    bool valid;
    std::string text = r.text;
    ASSERT_TRUE(parse(s, text, valid)) << r.text;
    EXPECT_EQ(s.take_doubled_start(text.data(), static_cast<unsigned>(text.size())), r.taken) << r.text;
    if (r.taken) {
      EXPECT_EQ(text, r.after);
      EXPECT_EQ(s.fault(), s_nmea_sentence::fault_none);
      EXPECT_EQ(s.field_text(0), "172809.45");
    } else {
      EXPECT_EQ(text, r.text) << "left as it was";
    }
  }
}
