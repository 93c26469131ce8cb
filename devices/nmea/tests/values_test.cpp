/*
 * Tests the readers that take values from the fields of a parsed NMEA sentence: numbers with their
 * digit counts, single letters, unsigned integers, clock and calendar triples, and the ddmm.mmmm
 * to degrees conversion. Each test parses one sentence and walks a table of field index and
 * expected result. Field 0 is the first field after the address, such as $GPXXX.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "devices/nmea/nmea_values.h"
#include "devices/nmea/tests/nmea_test_data.h"

using namespace s_core::s_nmea;

TEST(values, reading_fields) {
  const s_nmea_sentence s = parsed_sentence(
      "$GPXXX,5530.1234,-12.5,,abc,+3.25,nan,123519.00,N,NE,1e999,4x17.24,1e5, 17.9,17.9 ,17.9.1\r\n");
  // integer_digits counts every character before the point, so a sign or a leading space counts:
  // "-12.5" gives 3 and " 17.9" gives 3.
  struct row {
    unsigned field;
    bool read;
    double value = 0;
    uint8_t integer_digits = 0, fraction_digits = 0;
  };
  const row rows[] = {
      {0, true, 5530.1234, 4, 4},
      {1, true, -12.5, 3, 1},
      {2, false},
      {3, false},
      {4, true, 3.25, 2, 2},
      {5, false},
      {6, true, 123519, 6, 2},
      {9, false},
      {10, false}, // a damaged field gives nothing, not the part before the damage
      {11, false}, // exponents are no NMEA numbers
      {12, true, 17.9, 3, 1},
      {13, false},
      {14, false},
      {40, false},
  };
  for (const auto& r : rows) {
    const s_nmea_number n = read_number(s, r.field);
    EXPECT_EQ(n.read, r.read) << r.field;
    EXPECT_DOUBLE_EQ(n.value, r.value) << r.field;
    EXPECT_EQ(n.integer_digits, r.integer_digits) << r.field;
    EXPECT_EQ(n.fraction_digits, r.fraction_digits) << r.field;
  }
  // A letter field must hold exactly one character; anything else reads as 0.
  EXPECT_EQ(read_letter(s, 7), 'N');
  EXPECT_EQ(read_letter(s, 8), 0); // two characters
  EXPECT_EQ(read_letter(s, 2), 0); // empty
}

// Nine digits are accepted but 1234567890 is not, although it fits in 32 bits. A sign, a fraction,
// an empty field, trailing letters and field 9, which is past the end, give no value.
TEST(values, unsigned_fields) {
  const s_nmea_sentence s = parsed_sentence("$GPZDA,12,07,1996,-12,1.5,,999999999,1234567890,7a\r\n");
  const std::optional<uint32_t> expected[] = {12, 7, 1996, {}, {}, {}, 999999999, {}, {}, {}};
  for (unsigned field = 0; field < std::size(expected); ++field)
    EXPECT_EQ(read_unsigned(s, field), expected[field]) << field;
}

TEST(values, degrees_from_nmea_form) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct row {
    double raw, limit;
    std::optional<double> degrees;
  };
  const row rows[] = {
      {5530.1234, 90, 55.0 + 30.1234 / 60},
      {-5530.1234, 90, -(55.0 + 30.1234 / 60)},
      {-2010.5, 180, -20.175},
      {0.5, 90, 0.5 / 60},
      {-0.5, 90, -0.5 / 60},
      {5959.9999, 90, 59.0 + 59.9999 / 60},
      {9000.0, 90, 90.0},
      {18000.0, 180, 180.0},
      {-18000.0, 180, -180.0},
      // Out of range: minutes of 60 and more, beyond the pole or the date line.
      {5960.0, 90, {}},
      {-5999.0, 90, {}},
      {9000.01, 90, {}},
      {36000.0, 90, {}},
      {18000.5, 180, {}},
      {72000.0, 180, {}},
      {3276799.0, 180, {}},
      {1e300, 180, {}},
      {nan, 180, {}},
  };
  for (const auto& r : rows) {
    const auto d = nmea_to_degrees(r.raw, r.limit);
    // ASSERT ends the test on a mismatch in presence, so *r.degrees below is only read when both
    // sides hold a value.
    ASSERT_EQ(d.has_value(), r.degrees.has_value()) << r.raw;
    if (d) {
      EXPECT_NEAR(*d, *r.degrees, 1e-9) << r.raw;
    }
  }
}

// A clock is exactly six digits hhmmss with an optional fraction, with hour below 24, minute below
// 60 and second up to 60. A calendar is ddmmyy with no fraction, a day from 1 to 31 and a month
// from 1 to 12. So "130694" is a date but not a time, because of second 94.
TEST(values, clock_and_calendar_fields) {
  struct row {
    const char* text;
    std::optional<s_nmea_triple> clock, calendar;
  };
  const row rows[] = {
      {"123519", s_nmea_triple{12, 35, 19}, {}}, // no month 35
      {"123519.00", s_nmea_triple{12, 35, 19}, {}},
      {"000000.000", s_nmea_triple{0, 0, 0}, {}},
      {"235960", s_nmea_triple{23, 59, 60}, {}}, // a leap second
      {"130659", s_nmea_triple{13, 6, 59}, s_nmea_triple{13, 6, 59}},
      {"130694", {}, s_nmea_triple{13, 6, 94}},
      {"010100", s_nmea_triple{1, 1, 0}, s_nmea_triple{1, 1, 0}},
      {"311299", {}, s_nmea_triple{31, 12, 99}},
      {"240000", {}, {}},
      {"126000", {}, {}},
      {"123561", {}, {}},
      {"320194", {}, {}},
      {"001259", s_nmea_triple{0, 12, 59}, {}},
      {"011359", s_nmea_triple{1, 13, 59}, {}},
      {"12351", {}, {}},
      {"1235190", {}, {}},
      {"123519.x", {}, {}},
      {"2x0516", {}, {}},
      {"12:35:19", {}, {}},
      {"130659.5", s_nmea_triple{13, 6, 59}, {}}, // a date has no fraction
  };
  // Two triples match when both are empty, or when both are set and all three parts are equal.
  const auto same = [](const std::optional<s_nmea_triple>& a, const std::optional<s_nmea_triple>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->high == b->high && a->middle == b->middle && a->low == b->low));
  };
  for (const auto& r : rows) {
    const s_nmea_sentence s = parsed_sentence(std::string("$GPXXX,") + r.text + "\r\n");
    EXPECT_TRUE(same(read_clock(s, 0), r.clock)) << r.text;
    EXPECT_TRUE(same(read_calendar(s, 0), r.calendar)) << r.text;
  }
  const s_nmea_sentence empty = parsed_sentence("$GPXXX,,\r\n");
  EXPECT_FALSE(read_clock(empty, 0));
  EXPECT_FALSE(read_calendar(empty, 0));
  // A field index past the last field gives no value, the same as an empty field.
  EXPECT_FALSE(read_clock(empty, 5)); // past the last field
}
