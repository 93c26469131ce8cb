#include <gtest/gtest.h>

#include <string>

#include "devices/nmea/nmea_values.h"

using namespace s_core::s_nmea;

namespace {

s_nmea_sentence parsed(const std::string& text) {
  s_nmea_sentence s;
  bool valid;
  EXPECT_TRUE(s.parse_header(text.data(), static_cast<unsigned>(text.size())));
  s.parse_fields(text.data(), static_cast<unsigned>(text.size()), valid);
  return s;
}

} // namespace

TEST(values, reading_fields) {
  const s_nmea_sentence s = parsed("$GPXXX,5530.1234,-12.5,,abc,+3.25,nan,123519.00,N,NE,1e999\r\n");
  struct row {
    unsigned field;
    double value;
    uint8_t integer_digits, fraction_digits;
  };
  const row rows[] = {
      {0, 5530.1234, 4, 4}, {1, -12.5, 3, 1},  {2, 0, 0, 0}, {3, 0, 0, 0},  {4, 3.25, 2, 2},
      {5, 0, 0, 0},         {6, 123519, 6, 2}, {9, 0, 0, 0}, {10, 0, 0, 0}, {40, 0, 0, 0},
  };
  for (const auto& r : rows) {
    const s_nmea_number n = read_number(s, r.field);
    EXPECT_DOUBLE_EQ(n.value, r.value) << r.field;
    EXPECT_EQ(n.integer_digits, r.integer_digits) << r.field;
    EXPECT_EQ(n.fraction_digits, r.fraction_digits) << r.field;
  }
  EXPECT_EQ(read_integer(s, 6), 123519); // the decimal seconds are cut off
  EXPECT_EQ(read_integer(s, 1), -12);
  EXPECT_EQ(read_integer(s, 2), 0);
  EXPECT_EQ(read_integer(s, 3), 0);
  EXPECT_EQ(read_letter(s, 7), 'N');
  EXPECT_EQ(read_letter(s, 8), 0); // two characters
  EXPECT_EQ(read_letter(s, 2), 0); // empty
}

TEST(values, degrees_from_nmea_form) {
  struct row {
    double raw, degrees;
  };
  const row rows[] = {
      {5530.1234, 55.0 + 30.1234 / 60},
      {-5530.1234, -(55.0 + 30.1234 / 60)},
      {-2010.5, -20.175},
      {0.5, 0.5 / 60},
      {-0.5, -0.5 / 60},
      {18000.0, 180.0},
      {3276799.0, 32767.0 + 99.0 / 60},
  };
  for (const auto& r : rows) {
    const auto d = nmea_to_degrees(r.raw);
    ASSERT_TRUE(d.has_value()) << r.raw;
    EXPECT_NEAR(*d, r.degrees, 1e-9) << r.raw;
  }
  EXPECT_FALSE(nmea_to_degrees(3276800.0).has_value());
  EXPECT_FALSE(nmea_to_degrees(-1e300).has_value());
}

TEST(values, split_into_two_digit_groups) {
  struct row {
    int64_t value;
    uint8_t high, middle, low;
  };
  const row rows[] = {
      {123519, 12, 35, 19}, {0, 0, 0, 0}, {235959, 23, 59, 59}, {130694, 13, 6, 94}, {70617, 7, 6, 17},
  };
  for (const auto& r : rows) {
    const s_nmea_triple t = split_triple(r.value);
    EXPECT_EQ(t.high, r.high) << r.value;
    EXPECT_EQ(t.middle, r.middle) << r.value;
    EXPECT_EQ(t.low, r.low) << r.value;
  }
}
