#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "devices/nmea/nmea_decode.h"

using namespace s_core::s_nmea;
using namespace s_core::s_data;

namespace {

// Parses "$<body>*hh\r\n"; the checksum is worked out here.
s_nmea_sentence parsed(const std::string& body) {
  unsigned x = 0;
  for (char c : body)
    x ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", x);
  const std::string text = "$" + body + tail;
  s_nmea_sentence s;
  bool valid = false;
  EXPECT_TRUE(s.parse_header(text.data(), static_cast<unsigned>(text.size())));
  s.parse_fields(text.data(), static_cast<unsigned>(text.size()), valid);
  EXPECT_TRUE(valid);
  return s;
}

} // namespace

// Degrees worked out from the text: whole degrees before the last two digits
// in front of the point, minutes from there on, divided by 60.
TEST(decode, positions) {
  struct row {
    const char* body;
    bool published;
    double latitude, longitude;
    uint8_t lat_before, lat_after, lon_before, lon_after;
  };
  const row rows[] = {
      {"GPRMC,123519,A,5530.1234,S,02010.5,W,022.4,084.4,230394,003.1,W", true, -55.50205666666667, -20.175,
       4, 4, 5, 1},
      {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", true, 48.1173, 11.516666666666667, 4,
       3, 5, 3},
      {"GPGLL,3926.7952,N,12000.5947,W,022732,A,A", true, 39.44658666666667, -120.00991166666667, 4, 4, 5, 4},
      {"GNGNS,014035.00,4332.69262,S,17235.48549,E,RR,13,0.9,25.63,11.24,,", true, -43.544877,
       172.59142483333332, 4, 5, 5, 5},
      // A hemisphere that is not exactly "N" or "E" counts as south or west.
      {"GPGGA,123519,4807.038,,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", true, -48.1173, 11.516666666666667, 4,
       3, 5, 3},
      {"GPGGA,123519,4807.038,n,01131.000,EE,1,08,0.9,545.4,M,46.9,M,,", true, -48.1173, -11.516666666666667,
       4, 3, 5, 3},
      // Never published: an empty or zero coordinate, a sentence cut short.
      {"GPGGA,123519,,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false},
      {"GPGGA,123519,4807.038,N,0000.000,E,1,08,0.9,545.4,M,46.9,M,,", false},
      {"GPGGA,123519,4807.038,N", false},
      {"GPRMC,,V,,,,,,,,,,N", false},
      {"GPZDA,172809.456,12,07,1996,00,00", false}, // outside the row
  };
  for (const auto& r : rows) {
    s_position_struct p;
    ASSERT_EQ(decode_position(parsed(r.body), p), r.published) << r.body;
    if (!r.published)
      continue;
    EXPECT_NEAR(p.latitude, r.latitude, 1e-9) << r.body;
    EXPECT_NEAR(p.longitude, r.longitude, 1e-9) << r.body;
    EXPECT_EQ(p.latitude_digits_before, r.lat_before) << r.body;
    EXPECT_EQ(p.latitude_digits_after, r.lat_after) << r.body;
    EXPECT_EQ(p.longitude_digits_before, r.lon_before) << r.body;
    EXPECT_EQ(p.longitude_digits_after, r.lon_after) << r.body;
    EXPECT_EQ(p.formatter, std::wstring(r.body + 2, r.body + 5));
    EXPECT_EQ(p.talker, std::wstring(r.body, r.body + 2));
  }
}

TEST(decode, times) {
  struct row {
    const char* body;
    bool published;
    uint8_t hour, minute, second;
  };
  const row rows[] = {
      {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", true, 12, 35, 19},
      {"GPGGA,034225.077,3356.4650,S,15124.5567,E,1,03,9.7,-25.0,M,21.0,M,,0000", true, 3, 42, 25},
      {"GPGLL,3926.7952,N,12000.5947,W,022732,A,A", true, 2, 27, 32},
      {"GNGNS,235959.99,4332.69262,S,17235.48549,E,RR,13,0.9,25.63,11.24,,", true, 23, 59, 59},
      {"GPZDA,172809.456,12,07,1996,00,00", true, 17, 28, 9},
      {"GPGGA,,,,,,0,00,99.99,,,,,,", true, 0, 0, 0}, // no time yet: still published
      {"GPVTG,220.86,T,,M,2.550,N,4.724,K,A", false},
  };
  for (const auto& r : rows) {
    s_time_struct p;
    ASSERT_EQ(decode_time(parsed(r.body), p), r.published) << r.body;
    if (!r.published)
      continue;
    EXPECT_EQ(p.hour, r.hour) << r.body;
    EXPECT_EQ(p.minute, r.minute) << r.body;
    EXPECT_EQ(p.second, r.second) << r.body;
    EXPECT_EQ(p.formatter, std::wstring(r.body + 2, r.body + 5));
  }
}

TEST(decode, dates) {
  struct row {
    const char* body;
    bool published;
    uint8_t day, month, year;
  };
  const row rows[] = {
      {"GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,130694,004.2,W", true, 13, 6, 94},
      {"GPZDA,172809.456,12,07,1996,00,00", true, 12, 7, 96},
      {"GPZDA,000000.00,01,02,2026,00,00", true, 1, 2, 26},
      {"GPZDA,000000.00,01,02,2000,00,00", false}, // year 0 is never published
      {"GPZDA,000000.00,01,,2026,00,00", false},
      {"GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,,004.2,W", false},
      {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false},
  };
  for (const auto& r : rows) {
    s_date_struct p;
    ASSERT_EQ(decode_date(parsed(r.body), p), r.published) << r.body;
    if (!r.published)
      continue;
    EXPECT_EQ(p.day, r.day) << r.body;
    EXPECT_EQ(p.month, r.month) << r.body;
    EXPECT_EQ(p.year, r.year) << r.body;
  }
}

TEST(decode, speed_heading_and_water_temperature) {
  s_speed_struct speed;
  s_heading_struct heading;
  const s_nmea_sentence vtg = parsed("GPVTG,220.86,T,,M,2.550,N,4.724,K,A");
  ASSERT_TRUE(decode_speed(vtg, speed));
  EXPECT_DOUBLE_EQ(speed.speed, 2.55);
  EXPECT_EQ(speed.digits_before, 1);
  EXPECT_EQ(speed.digits_after, 3);
  EXPECT_EQ(speed.formatter, L"VTG");
  ASSERT_TRUE(decode_heading(vtg, heading));
  EXPECT_DOUBLE_EQ(heading.course, 220.86);
  EXPECT_EQ(heading.digits_before, 3);
  EXPECT_EQ(heading.digits_after, 2);

  // Empty fields are still published, as 0 without digits.
  const s_nmea_sentence empty_vtg = parsed("GPVTG,,,,,,,,,N");
  ASSERT_TRUE(decode_speed(empty_vtg, speed = {}));
  EXPECT_EQ(speed.speed, 0);
  EXPECT_EQ(speed.digits_before, 0);
  EXPECT_EQ(speed.digits_after, 0);
  EXPECT_FALSE(decode_speed(parsed("GPMTW,17.9,C"), speed));

  struct row {
    const char* body;
    bool published;
    double value;
    uint8_t before, after;
  };
  const row rows[] = {
      {"INMTW,17.9,C", true, 17.9, 2, 1},
      {"YXMTW,-1.5,C", true, -1.5, 2, 1},
      {"YXMTW,0.0,C", false},
      {"YXMTW,,C", false},
  };
  for (const auto& r : rows) {
    s_temperature_struct t;
    ASSERT_EQ(decode_water_temperature(parsed(r.body), t), r.published) << r.body;
    if (!r.published)
      continue;
    EXPECT_DOUBLE_EQ(t.temperature, r.value);
    EXPECT_EQ(t.digits_before, r.before);
    EXPECT_EQ(t.digits_after, r.after);
    EXPECT_EQ(t.formatter, L"MTW");
    EXPECT_EQ(t.talker, std::wstring(r.body, r.body + 2));
    EXPECT_TRUE(t.source_id.empty());
    EXPECT_EQ(t.source_kind, 0u);
  }
}
