/*
 * Builds the six sentences of one fix from formatted pieces. utc_of turns the fix's time into UTC
 * calendar fields and an hhmmss.ss clock, angle writes positions as degrees and minutes, and fixed
 * and digits format numbers without locale. nmea_sentence frames each body.
 */
#include "tools/sim/nmea_sentences.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "tests/support/nmea_sentence.h"

namespace s_core::s_sim {
namespace {

// A number with `decimals` places, never in the locale's form.
std::string fixed(double value, int decimals) {
  char text[32];
  // std::to_chars ignores the locale, so the decimal separator is always a point.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

// Zero-padded integer digits.
std::string digits(long value, int width) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*ld", width, value);
  return text;
}

// ddmm.mmmm (or dddmm.mmmm) and its hemisphere letter.
std::string angle(double degrees, int degree_digits, char positive, char negative) {
  const char side = degrees < 0 ? negative : positive;
  // Rounded to the written places first, so 59.99995' never shows as 60'.
  const long ten_thousandths = std::lround(std::fabs(degrees) * 60 * 10000);
  const long whole = ten_thousandths / (60 * 10000);
  const long minutes = ten_thousandths % (60 * 10000);
  return digits(whole, degree_digits) + digits(minutes / 10000, 2) + "." + digits(minutes % 10000, 4) + "," +
         side;
}

struct s_utc {
  std::tm tm{};
  std::string clock; // hhmmss.ss
};

s_utc utc_of(const s_ship_fix& fix) {
  s_utc u;
  // gmtime_r gives UTC fields whatever the local time zone is.
  gmtime_r(&fix.utc, &u.tm);
  u.clock = digits(u.tm.tm_hour, 2) + digits(u.tm.tm_min, 2) + digits(u.tm.tm_sec, 2) + "." +
            digits(fix.centiseconds % 100, 2);
  return u;
}

} // namespace

using s_test::nmea_sentence;

std::vector<std::string> ship_sentences(const s_ship_fix& fix) {
  const s_utc u = utc_of(fix);
  // The date is written as ddmmyy; tm_mon counts from 0 and tm_year from 1900.
  const std::string date =
      digits(u.tm.tm_mday, 2) + digits(u.tm.tm_mon + 1, 2) + digits(u.tm.tm_year % 100, 2);
  const std::string speed = fixed(fix.speed_kn, 1), course = fixed(fix.course_deg, 1);
  // One foot is 0.3048 m and one fathom is 1.8288 m. For example, 10 m is written as 32.8 f and
  // 5.5 F.
  const double feet = fix.depth_m / 0.3048, fathoms = fix.depth_m / 1.8288;
  return {
      nmea_sentence("GPRMC," + u.clock + ",A," + angle(fix.latitude, 2, 'N', 'S') + "," +
                    angle(fix.longitude, 3, 'E', 'W') + "," + speed + "," + course + "," + date + ",,,A"),
      nmea_sentence("GPVTG," + course + ",T,,M," + speed + ",N," + fixed(fix.speed_kn * 1.852, 1) + ",K,A"),
      nmea_sentence("GPZDA," + u.clock + "," + digits(u.tm.tm_mday, 2) + "," + digits(u.tm.tm_mon + 1, 2) +
                    "," + digits(u.tm.tm_year + 1900, 4) + ",00,00"),
      nmea_sentence("HEHDT," + fixed(fix.heading_deg, 1) + ",T"),
      nmea_sentence("YXMTW," + fixed(fix.water_celsius, 1) + ",C"),
      nmea_sentence("SDDBT," + fixed(feet, 1) + ",f," + fixed(fix.depth_m, 1) + ",M," + fixed(fathoms, 1) +
                    ",F"),
  };
}

} // namespace s_core::s_sim
