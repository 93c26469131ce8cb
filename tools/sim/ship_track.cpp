/*
 * Dead-reckons a vessel from a seed-chosen start, course line and weave phase. advance moves the
 * stored position in whole-second steps, each at the midpoint's speed and course; fix moves a copy
 * on by the leftover fraction and samples the sea at the same time, so the stored position depends
 * only on the seconds passed.
 */
#include "tools/sim/ship_track.h"

#include <algorithm>
#include <cmath>

#include "tools/sim/sea_scene.h"

namespace s_core::s_sim {
namespace {

constexpr double two_pi = 2 * M_PI;
constexpr double radians = M_PI / 180;

double seeded(uint64_t seed, unsigned stream) {
  uint64_t x = (seed + stream) * 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return double(x >> 11) * 0x1.0p-53;
}

double normalised(double degrees) {
  const double d = std::fmod(degrees, 360.0);
  // fmod keeps the sign, so -10 becomes 350.
  return d < 0 ? d + 360 : d;
}

} // namespace

s_ship_track::s_ship_track(uint64_t seed)
    : m_course(360 * seeded(seed, 1)), m_phase(two_pi * seeded(seed, 2)),
      m_latitude(70.0 + 1.5 * seeded(seed, 3)), m_longitude(17.0 + 8.0 * seeded(seed, 4)) {}

double s_ship_track::speed_kn(double t) const {
  return 3.2 + 0.4 * std::sin(two_pi * t / 300 + m_phase);
}

double s_ship_track::course_deg(double t) const {
  return normalised(m_course + 25 * std::sin(two_pi * t / 900 + m_phase));
}

void s_ship_track::advance(double seconds) {
  m_elapsed += std::max(0.0, seconds);
  // E.g. advancing 2.5 s from 0 steps twice, leaving 0.5 s for fix to add; negative seconds were
  // clamped to 0 above.
  while (m_stepped + 1 <= m_elapsed) {
    move(m_stepped, 1, m_latitude, m_longitude);
    m_stepped += 1;
  }
}

void s_ship_track::move(double from, double step, double& latitude, double& longitude) const {
  const double t = from + step / 2;
  // A knot is a minute of latitude an hour.
  const double nm = speed_kn(t) * step / 3600;
  const double course = course_deg(t) * radians;
  latitude += nm * std::cos(course) / 60;
  // Uses the latitude already updated above.
  longitude += nm * std::sin(course) / 60 / std::cos(latitude * radians);
}

s_ship_fix s_ship_track::fix(const s_sea_scene& sea, std::time_t utc, unsigned centiseconds) const {
  const double t = m_elapsed;
  s_ship_fix f;
  f.latitude = m_latitude;
  f.longitude = m_longitude;
  // Works on the copy in f, so fix stays const and repeatable.
  move(m_stepped, t - m_stepped, f.latitude, f.longitude);
  f.speed_kn = speed_kn(t);
  f.course_deg = course_deg(t);
  // The heading runs 3 to 5 degrees below the course.
  f.heading_deg = normalised(f.course_deg - 4 + std::sin(two_pi * t / 37 + m_phase));
  f.water_celsius = sea.water_celsius(t);
  f.depth_m = sea.bottom_m(t);
  f.utc = utc;
  f.centiseconds = centiseconds;
  return f;
}

} // namespace s_core::s_sim
