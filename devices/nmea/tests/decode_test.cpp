/*
 * Table-driven checks for the decoders that turn one parsed NMEA sentence into a position, time,
 * date, speed, heading or water temperature record. Each row's body goes through the test helpers
 * sentence and parsed_sentence, then one decode call, and the call's truth value must match the
 * row's published flag. Fields of the filled record are compared only for published rows, so rows
 * that are refused list just the body and false.
 */
#include <gtest/gtest.h>

#include <string>

#include "devices/nmea/nmea_decode.h"
#include "devices/nmea/tests/nmea_test_data.h"

using namespace s_core::s_nmea;
using namespace s_core::s_data;

// Degrees worked out from the text: whole degrees before the last two digits
// in front of the point, minutes from there on, divided by 60.
TEST(decode, positions) {
  // The zero defaults let refused rows stop after the flag. The digit counts are the characters
  // before and after the decimal point in the field's text.
  struct row {
    const char* body;
    bool published;
    double latitude = 0, longitude = 0;
    uint8_t lat_before = 0, lat_after = 0, lon_before = 0, lon_after = 0;
  };
  // For the GGA row, latitude "4807.038" gives 48 + 7.038 / 60 = 48.1173, with 4 digits before the
  // point and 3 after. Longitude "01131.000" gives 11 + 31 / 60, and its leading zero is counted,
  // so 5 before.
  const row rows[] = {
      {"GPRMC,123519,A,5530.1234,S,02010.5,W,022.4,084.4,230394,003.1,W", true, -55.50205666666667, -20.175,
       4, 4, 5, 1},
      {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", true, 48.1173, 11.516666666666667, 4,
       3, 5, 3},
      {"GPGLL,3926.7952,N,12000.5947,W,022732,A,A", true, 39.44658666666667, -120.00991166666667, 4, 4, 5, 4},
      {"GNGNS,014035.00,4332.69262,S,17235.48549,E,RR,13,0.9,25.63,11.24,,", true, -43.544877,
       172.59142483333332, 4, 5, 5, 5},
      // NMEA 4.1: a navigational status after the mode (V: the receiver gives
      // none; the fix itself is valid).
      {"GNRMC,135806.000,A,4723.00484,N,00045.88150,E,0.5,120.9,210325,,,A,V", true, 47.383414,
       0.7646916666666667, 4, 5, 5, 5},
      {"GNRMC,135806.000,A,4723.00484,N,00045.88150,E,0.5,120.9,210325,,,D,U", true, 47.383414,
       0.7646916666666667, 4, 5, 5, 5},
      {"GNGNS,014035.00,4332.69262,S,17235.48549,E,AANN,13,0.9,25.63,11.24,,,C", true, -43.544877,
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
      // Fixes the receiver marks invalid.
      {"GPRMC,123519,V,5530.1234,S,02010.5,W,022.4,084.4,230394,003.1,W", false},
      {"GPGLL,3926.7952,N,12000.5947,W,022732,V,N", false},
      {"GPGGA,123519,4807.038,N,01131.000,E,0,00,99.9,545.4,M,46.9,M,,", false},
      {"GNGNS,014035.00,4332.69262,S,17235.48549,E,NN,00,,,,,", false},
      {"GNRMC,135806.000,V,4723.00484,N,00045.88150,E,,,210325,,,N,S", false},
      {"GNGNS,014035.00,4332.69262,S,17235.48549,E,NNNN,00,,,,,,V", false},
      {"GNGNS,014035.00,4332.69262,S,17235.48549,E,NA,13,0.9,25.63,11.24,,", true, -43.544877,
       172.59142483333332, 4, 5, 5, 5},
      // Out of range or damaged.
      {"GPRMC,123519,A,36000.000,N,72000.000,E,022.4,084.4,230394,003.1,W", false},
      {"GPGGA,123519,9000.001,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false},
      {"GPGGA,123519,4807.038,N,18000.010,W,1,08,0.9,545.4,M,46.9,M,,", false},
      {"GPGGA,123519,4860.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false},
      {"GPGGA,123519,4807.038,N,011x1.000,E,1,08,0.9,545.4,M,46.9,M,,", false},
      {"GPGGA,123519,9000.000,S,18000.000,W,1,08,0.9,545.4,M,46.9,M,,", true, -90, -180, 4, 3, 5, 3},
  };
  for (const auto& r : rows) {
    s_position_struct p;
    // ASSERT rather than EXPECT ends the test at the first wrong verdict, because the fields
    // checked next would come from a record the decoder may not have filled.
    ASSERT_EQ(bool(decode_position(parsed_sentence(sentence(r.body)), p)), r.published) << r.body;
    if (!r.published)
      continue;
    // The expected degrees come from a division by 60 and are not exact in binary, so a tolerance
    // is used instead of equality.
    EXPECT_NEAR(p.latitude, r.latitude, 1e-9) << r.body;
    EXPECT_NEAR(p.longitude, r.longitude, 1e-9) << r.body;
    EXPECT_EQ(p.latitude_digits_before, r.lat_before) << r.body;
    EXPECT_EQ(p.latitude_digits_after, r.lat_after) << r.body;
    EXPECT_EQ(p.longitude_digits_before, r.lon_before) << r.body;
    EXPECT_EQ(p.longitude_digits_after, r.lon_after) << r.body;
    // Each char of the body is widened into the wide string. The formatter is the three characters
    // after the two-character talker, so "GPGGA" gives L"GGA" and the talker L"GP".
    EXPECT_EQ(p.formatter, std::wstring(r.body + 2, r.body + 5));
    EXPECT_EQ(p.talker, std::wstring(r.body, r.body + 2));
  }
}

TEST(decode, times) {
  struct row {
    const char* body;
    bool published;
    uint8_t hour = 0, minute = 0, second = 0;
  };
  // Hour, minute and second come from the hhmmss digits, and a fraction is dropped: "034225.077"
  // gives 3, 42, 25. A second of 60 passes as a leap second, while 61, minute 60, hour 24 and a
  // four-digit field such as "0227" are refused.
  const row rows[] = {
      {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", true, 12, 35, 19},
      {"GPGGA,034225.077,3356.4650,S,15124.5567,E,1,03,9.7,-25.0,M,21.0,M,,0000", true, 3, 42, 25},
      {"GPGLL,3926.7952,N,12000.5947,W,022732,A,A", true, 2, 27, 32},
      {"GNGNS,235959.99,4332.69262,S,17235.48549,E,RR,13,0.9,25.63,11.24,,", true, 23, 59, 59},
      {"GPZDA,172809.456,12,07,1996,00,00", true, 17, 28, 9},
      {"GPZDA,235960,31,12,2016,00,00", true, 23, 59, 60}, // a leap second
      // The time of a receiver without a fix is still its time.
      {"GPRMC,000001.00,V,,,,,,,,,,N", true, 0, 0, 1},
      {"GPGGA,120000,,,,,0,00,99.99,,,,,,", true, 12, 0, 0},
      // No time yet, or a damaged one: not received.
      {"GPGGA,,,,,,0,00,99.99,,,,,,", false},
      {"GPRMC,,V,,,,,,,,,,N", false},
      {"GPZDA,256199,12,07,1996,00,00", false},
      {"GPZDA,240000,12,07,1996,00,00", false},
      {"GPZDA,126000,12,07,1996,00,00", false},
      {"GPZDA,123561,12,07,1996,00,00", false},
      {"GPGLL,3926.7952,N,12000.5947,W,0227,A,A", false},
      {"GPGLL,3926.7952,N,12000.5947,W,02x732,A,A", false},
      {"GPVTG,220.86,T,,M,2.550,N,4.724,K,A", false},
  };
  for (const auto& r : rows) {
    s_time_struct p;
    ASSERT_EQ(bool(decode_time(parsed_sentence(sentence(r.body)), p)), r.published) << r.body;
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
    uint8_t day = 0, month = 0, year = 0;
  };
  // RMC gives the date as ddmmyy, so "130694" is day 13, month 6, year 94. ZDA gives day, month
  // and a four-digit year, of which only the last two digits are kept: 1996 gives 96, and 2000
  // gives 0, which is never published.
  const row rows[] = {
      {"GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,130694,004.2,W", true, 13, 6, 94},
      {"GPZDA,172809.456,12,07,1996,00,00", true, 12, 7, 96},
      {"GPZDA,000000.00,01,02,2026,00,00", true, 1, 2, 26},
      {"GPZDA,000000.00,01,02,2000,00,00", false}, // year 0 is never published
      {"GPZDA,000000.00,01,,2026,00,00", false},
      {"GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,,004.2,W", false},
      {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false},
      {"GPRMC,220516,V,,,,,,,130694,,,N", false}, // the receiver's own date is void too
      {"GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,444425,004.2,W", false},
      {"GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,311299,004.2,W", true, 31, 12, 99},
      {"GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,13069,004.2,W", false},
      {"GPZDA,000000.00,44,44,251,00,00", false},
      {"GPZDA,000000.00,31,12,2099,00,00", true, 31, 12, 99},
      {"GPZDA,000000.00,32,12,2099,00,00", false},
      {"GPZDA,000000.00,01,13,2099,00,00", false},
      {"GPZDA,000000.00,1.5,12,2099,00,00", false},
  };
  for (const auto& r : rows) {
    s_date_struct p;
    ASSERT_EQ(bool(decode_date(parsed_sentence(sentence(r.body)), p)), r.published) << r.body;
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
  const s_nmea_sentence vtg = parsed_sentence(sentence("GPVTG,220.86,T,,M,2.550,N,4.724,K,A"));
  // "2.550" is stored as 2.55, and the text's shape stays in the digit counts, 1 before the point
  // and 3 after, so the trailing zero is not lost.
  ASSERT_TRUE(decode_speed(vtg, speed));
  EXPECT_DOUBLE_EQ(speed.speed, 2.55);
  EXPECT_EQ(speed.digits_before, 1);
  EXPECT_EQ(speed.digits_after, 3);
  EXPECT_EQ(speed.formatter, L"VTG");
  ASSERT_TRUE(decode_heading(vtg, heading));
  EXPECT_DOUBLE_EQ(heading.course, 220.86);
  EXPECT_EQ(heading.digits_before, 3);
  EXPECT_EQ(heading.digits_after, 2);

  // An empty course or speed is no 0, and a receiver without a fix says so.
  struct vtg_row {
    const char* body;
    bool speed, course;
  };
  // Speed and course are judged apart. An empty field, or a course with a non-digit as in "45.x",
  // refuses only that value. A mode of N refuses both, and a sentence with no mode field at all is
  // accepted.
  const vtg_row vtg_rows[] = {
      {"GPVTG,,T,,M,0.00,N,0.00,K,A", true, false},
      {"GPVTG,45.5,T,67.5,M,,N,,K,A", false, true},
      {"GPVTG,,,,,,,,,N", false, false},
      {"GPVTG,45.5,T,67.5,M,30.45,N,56.40,K,N", false, false},
      {"GPVTG,45.5,T,67.5,M,30.45,N,56.40,K", true, true}, // before NMEA 2.3: no mode
      {"GPVTG,45.x,T,67.5,M,30,N,56.40,K,D", true, false},
  };
  for (const auto& r : vtg_rows) {
    const s_nmea_sentence v = parsed_sentence(sentence(r.body));
    // Assigning {} resets the record before each call, so a row cannot pass on values left over
    // from the previous one.
    EXPECT_EQ(bool(decode_speed(v, speed = {})), r.speed) << r.body;
    EXPECT_EQ(bool(decode_heading(v, heading = {})), r.course) << r.body;
  }
  // A water temperature sentence carries no speed, so decode_speed refuses it even though it holds
  // a value.
  EXPECT_FALSE(decode_speed(parsed_sentence(sentence("GPMTW,17.9,C")), speed));

  struct row {
    const char* body;
    bool published;
    double value = 0;
    uint8_t before = 0, after = 0;
  };
  // The minus sign counts among the characters before the point: "-1.5" gives 2 before and 1
  // after, the same as "17.9".
  const row rows[] = {
      {"INMTW,17.9,C", true, 17.9, 2, 1},
      {"YXMTW,-1.5,C", true, -1.5, 2, 1},
      {"YXMTW,0.0,C", true, 0.0, 1, 1}, // cold water, not a missing reading
      {"YXMTW,,C", false},
  };
  for (const auto& r : rows) {
    s_temperature_struct t;
    ASSERT_EQ(bool(decode_water_temperature(parsed_sentence(sentence(r.body)), t)), r.published) << r.body;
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
