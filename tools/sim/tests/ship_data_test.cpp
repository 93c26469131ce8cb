// The vessel's track and its sentences, read back by the NMEA device's own
// decoders: what the display will show is what the track says.
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "devices/nmea/nmea_decode.h"
#include "devices/nmea/s_nmea_sentence.h"
#include "tools/sim/nmea_sentences.h"
#include "tools/sim/sea_scene.h"
#include "tools/sim/ship_track.h"

using namespace s_core;
using namespace s_core::s_sim;

namespace {

s_nmea::s_nmea_sentence parsed(const std::string& text) {
  s_nmea::s_nmea_sentence s;
  bool valid = false;
  EXPECT_TRUE(s.parse_header(text.data(), unsigned(text.size()))) << text;
  s.parse_fields(text.data(), unsigned(text.size()), valid);
  EXPECT_TRUE(valid) << text << " (checksum or characters)";
  return s;
}

// Nautical miles between two points, flat-earth: fine over a few miles.
double miles_between(double lat1, double lon1, double lat2, double lon2) {
  const double dlat = (lat2 - lat1) * 60;
  const double dlon = (lon2 - lon1) * 60 * std::cos((lat1 + lat2) / 2 * M_PI / 180);
  return std::hypot(dlat, dlon);
}

} // namespace

TEST(ship_data, sentences_read_back_as_the_fix) {
  const s_sea_scene sea(3);
  s_ship_track track(3);
  track.advance(1234.5);
  // 2024-06-12 23:59:58.07 UTC
  const s_ship_fix fix = track.fix(sea, 1718236798, 7);
  const auto sentences = ship_sentences(fix);
  ASSERT_EQ(sentences.size(), 6u);
  for (const std::string& s : sentences)
    EXPECT_THAT(s, testing::EndsWith("\r\n"));

  const auto rmc = parsed(sentences[0]);
  EXPECT_EQ(rmc.formatter(), "RMC");
  s_data::s_position_struct position;
  ASSERT_TRUE(s_nmea::decode_position(rmc, position));
  EXPECT_NEAR(position.latitude, fix.latitude, 1e-4 / 60); // a ten-thousandth of a minute
  EXPECT_NEAR(position.longitude, fix.longitude, 1e-4 / 60);
  s_data::s_time_struct time;
  ASSERT_TRUE(s_nmea::decode_time(rmc, time));
  EXPECT_EQ(time.hour * 10000 + time.minute * 100 + time.second, 235958);
  s_data::s_date_struct date;
  ASSERT_TRUE(s_nmea::decode_date(rmc, date));
  EXPECT_EQ(date.day * 10000 + date.month * 100 + date.year, 120624);

  const auto vtg = parsed(sentences[1]);
  s_data::s_speed_struct speed;
  ASSERT_TRUE(s_nmea::decode_speed(vtg, speed));
  EXPECT_NEAR(speed.speed, fix.speed_kn, 0.05);
  s_data::s_heading_struct course;
  ASSERT_TRUE(s_nmea::decode_heading(vtg, course));
  EXPECT_NEAR(course.course, fix.course_deg, 0.05);

  const auto zda = parsed(sentences[2]);
  ASSERT_TRUE(s_nmea::decode_date(zda, date));
  EXPECT_EQ(date.day * 10000 + date.month * 100 + date.year, 120624);

  EXPECT_THAT(sentences[3], testing::StartsWith("$HEHDT,"));
  s_data::s_temperature_struct water;
  ASSERT_TRUE(s_nmea::decode_water_temperature(parsed(sentences[4]), water));
  EXPECT_NEAR(water.temperature, fix.water_celsius, 0.05);
  const auto dbt = parsed(sentences[5]);
  EXPECT_EQ(dbt.formatter(), "DBT");
  EXPECT_NEAR(std::stod(std::string(dbt.field_text(2))), fix.depth_m, 0.05);
}

// Hemispheres and the minutes that round up to a whole degree.
TEST(ship_data, positions_on_every_side_and_at_the_edge_of_a_degree) {
  const s_sea_scene sea(1);
  const struct {
    double latitude, longitude;
    const char* text;
  } rows[] = {
      {70.5, 19.25, ",7030.0000,N,01915.0000,E,"},
      {-33.9, -18.4, ",3354.0000,S,01824.0000,W,"},
      {69.9999999, 9.9999999, ",7000.0000,N,01000.0000,E,"},
      {0.5, -179.75, ",0030.0000,N,17945.0000,W,"},
  };
  for (const auto& row : rows) {
    s_ship_fix fix = s_ship_track(1).fix(sea, 1718236798);
    fix.latitude = row.latitude;
    fix.longitude = row.longitude;
    const std::string rmc = ship_sentences(fix)[0];
    EXPECT_THAT(rmc, testing::HasSubstr(row.text));
    s_data::s_position_struct p;
    ASSERT_TRUE(s_nmea::decode_position(parsed(rmc), p)) << rmc;
    EXPECT_NEAR(p.latitude, row.latitude, 1e-4 / 60);
    EXPECT_NEAR(p.longitude, row.longitude, 1e-4 / 60);
  }
}

// A trawler on a tow: the distance it makes is its speed over the time, it
// keeps to about three knots, and the track is the same however it is
// advanced.
TEST(ship_data, the_track_moves_at_its_speed_whatever_the_steps) {
  const s_sea_scene sea(9);
  s_ship_track stepped(9), at_once(9);
  const s_ship_fix start = stepped.fix(sea, 0);
  double miles = 0;
  s_ship_fix last = start;
  for (int s = 0; s < 1800; ++s) {
    stepped.advance(0.5);
    stepped.advance(0.5);
    const s_ship_fix now = stepped.fix(sea, 0);
    miles += miles_between(last.latitude, last.longitude, now.latitude, now.longitude);
    EXPECT_GE(now.speed_kn, 2.7);
    EXPECT_LE(now.speed_kn, 3.7);
    EXPECT_LE(std::fabs(std::remainder(now.heading_deg - now.course_deg, 360)), 6);
    last = now;
  }
  at_once.advance(1800);
  const s_ship_fix end = at_once.fix(sea, 0);
  EXPECT_NEAR(end.latitude, last.latitude, 1e-9);
  EXPECT_NEAR(end.longitude, last.longitude, 1e-9);
  EXPECT_GT(miles, 0.5 * 2.7); // half an hour at trawling speed
  EXPECT_LT(miles, 0.5 * 3.7);
  EXPECT_GT(miles_between(start.latitude, start.longitude, end.latitude, end.longitude), 0.5);
}
