#include "tools/sim/sea_scene.h"

#include <algorithm>
#include <cmath>

namespace s_core::s_sim {
namespace {

constexpr double two_pi = 2 * M_PI;

// Uniform in [0, 1) from the seed and a stream number.
double seeded(uint64_t seed, uint64_t stream) {
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + stream * 0xBF58476D1CE4E5B9ull + 0x94D049BB133111EBull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return double(x >> 11) * 0x1.0p-53;
}

double wave(double t, double period_s, double phase) {
  return std::sin(two_pi * t / period_s + phase);
}

// A school that shows for `length` seconds of every `period`, swelling and
// fading: its amplitude at time t.
uint16_t passing(double t, double period, double length, double phase, double peak) {
  const double at = std::fmod(t + phase * period, period);
  return uint16_t(at < length ? peak * std::sin(M_PI * at / length) : 0);
}

} // namespace

s_sea_scene::s_sea_scene(uint64_t seed) : m_mean_depth(35 + 35 * seeded(seed, 0)) {
  for (unsigned i = 0; i < std::size(m_phase); ++i)
    m_phase[i] = two_pi * seeded(seed, i + 1);
}

double s_sea_scene::bottom_m(double t) const {
  // Banks and hollows of a few metres over minutes, and a rougher ground
  // within them: at most about a quarter of a metre a second at trawling speed.
  return m_mean_depth + 6 * wave(t, 420, m_phase[0]) + 1.5 * wave(t, 75, m_phase[1]) +
         0.25 * wave(t, 23, m_phase[2]);
}

double s_sea_scene::trawl_depth_m(double t) const {
  // The head rope rides 3 to 11 m over the bottom, as the skipper works the
  // warps, and never closer than 5 m to the surface.
  return std::max(5.0, bottom_m(t) - 7 - 4 * wave(t, 150, m_phase[3]));
}

double s_sea_scene::water_celsius(double t) const {
  return 4.2 + 0.3 * wave(t, 600, m_phase[4]);
}

double s_sea_scene::trawl_celsius(double t) const {
  return 3.1 + 0.2 * wave(t, 500, m_phase[5]);
}

uint8_t s_sea_scene::catch_sensors(double t) const {
  uint8_t sensors = 0;
  for (unsigned i = 0; i < 4; ++i) {
    // Sensor i starts filling 90 s after the one before; a full cod end
    // is emptied after 15 minutes and the tow begins again.
    const double since = std::fmod(t, 900) - 90.0 * i;
    const unsigned state = since < 30 ? 1 : since < 90 ? 2 : 3;
    sensors = uint8_t(sensors | state << (2 * i));
  }
  return sensors;
}

s_test::s_synth_line s_sea_scene::sounder(double t, bool high_frequency, uint32_t range_m) const {
  s_test::s_synth_line scene;
  scene.range_m = range_m;
  scene.noise = high_frequency ? 3 : 6;
  scene.surface_m = high_frequency ? 0.8 : 1.4;
  scene.bottom_m = bottom_m(t);
  scene.hardness = 0.45 + 0.2 * wave(t, 130, m_phase[2]);
  const double plankton = high_frequency ? 1.6 : 1.0;
  const double fish = high_frequency ? 0.8 : 1.0;
  const double bottom = scene.bottom_m;
  scene.schools = {
      {9 + 2 * wave(t, 200, m_phase[0]), 5, uint16_t(plankton * (16 + 6 * wave(t, 40, m_phase[1])))},
      {0.45 * bottom + 3 * wave(t, 60, m_phase[3]), 5, uint16_t(fish * passing(t, 100, 40, m_phase[4], 150))},
      {bottom - 5 + wave(t, 17, m_phase[5]), 3, uint16_t(fish * passing(t, 70, 30, m_phase[2], 70))}};
  return scene;
}

s_test::s_synth_line s_sea_scene::trawl(double t, bool down, uint32_t range_m) const {
  s_test::s_synth_line scene;
  scene.range_m = range_m;
  scene.surface_m = 0.4;
  scene.surface_amplitude = 600;
  scene.noise = 5;
  const double head_rope = trawl_depth_m(t);
  if (down) {
    // The bottom below the trawl, fish entering the mouth over it.
    scene.bottom_m = bottom_m(t) - head_rope;
    scene.hardness = 0.35 + 0.15 * wave(t, 110, m_phase[1]);
    scene.schools = {{2 + 0.5 * wave(t, 13, m_phase[0]), 2, passing(t, 45, 20, m_phase[3], 80)},
                     {scene.bottom_m - 2.5, 1.5, passing(t, 70, 30, m_phase[2], 60)}};
  } else {
    // The surface far above, seen from below, a school passing between.
    scene.bottom_m = head_rope;
    scene.hardness = 0.3;
    scene.schools = {{0.5 * head_rope + 3 * wave(t, 60, m_phase[3]), 5, passing(t, 100, 40, m_phase[4], 140)},
                     {std::max(1.0, head_rope - 9 + wave(t, 31, m_phase[5])), 3,
                      uint16_t(14 + 6 * wave(t, 29, m_phase[1]))}};
  }
  return scene;
}

} // namespace s_core::s_sim
