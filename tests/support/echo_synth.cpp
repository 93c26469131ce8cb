/*
 * Builds synthetic echo lines by summing, in a per-centimetre buffer of doubles, a fading surface
 * band, a bottom echo and its multiples, and speckled schools, then adding noise and capping each
 * value at 1023. Randomness comes from hashing (seed, ping, position, stream), so no generator
 * state is kept between calls. picture_scene gives a scene that changes with the ping number, and
 * compress_line and fill_echo_payload thin a line through a restore table into a sounder payload.
 */
#include "tests/support/echo_synth.h"

#include <algorithm>
#include <cmath>

namespace s_core::s_test {
namespace {

constexpr double max_amplitude = 1023;

// A counter-based generator: the value for (seed, ping, position) needs no
// state, so lines are independent of the order they are made in.
uint64_t mix(uint64_t x) {
  // The result depends on x alone; each multiply-and-shift step spreads the input's bits over the
  // whole word.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Uniform in [0, 1).
double unit(uint64_t seed, uint32_t ping, uint32_t position, uint32_t stream) {
  // Ping and position are packed into one 64-bit key, and the stream is hashed separately, so
  // noise and school speckle at the same position draw different values.
  const uint64_t key = mix(seed ^ mix((uint64_t(ping) << 32) | position) ^ mix(stream));
  // The top 53 bits scaled by 2^-53 give a double in [0, 1) with no rounding.
  return double(key >> 11) * 0x1.0p-53;
}

enum : uint32_t { noise_stream = 1, school_stream = 2 };

// Rounds to the nearest centimetre; zero and negative depths give position 0.
size_t cm(double metres) {
  return metres <= 0 ? 0 : size_t(std::llround(metres * 100));
}

} // namespace

void s_echo_synth::line(const s_synth_line& scene, uint32_t ping, std::vector<uint16_t>& out) const {
  // One position per centimetre: 100 m gives 10000 positions.
  const size_t n = size_t(scene.range_m) * 100;
  std::vector<double> level(n, 0.0);

  const size_t surface_end = std::min(n, cm(scene.surface_m));
  // The factor falls linearly from 1 toward 0.5: with surface_m 1, position 99 gets 1 - 0.5 x
  // 99/100 = 0.505 of surface_amplitude.
  for (size_t i = 0; i < surface_end; ++i)
    level[i] += scene.surface_amplitude * (1.0 - 0.5 * double(i) / double(surface_end));

  if (scene.bottom_m > 0) {
    const double hardness = std::clamp(scene.hardness, 0.0, 1.0);
    // The echo starts at its peak and falls as exp(-3 d / fade_cm), so about 5% remains after
    // fade_cm; it stops once below 0.5, which the final floor would turn into 0 anyway.
    const auto echo = [&](size_t start, double peak, double fade_cm) {
      for (size_t i = start; i < n; ++i) {
        const double v = peak * std::exp(-3.0 * double(i - start) / fade_cm);
        if (v < 0.5)
          break;
        level[i] += v;
      }
    };
    const double peak = max_amplitude * hardness;
    // Hardness 1 gives peak 1023 and fade 30 cm; hardness 0.5 gives peak 511.5 and fade 90 cm.
    const double fade_cm = 30 + 120 * (1 - hardness);
    echo(cm(scene.bottom_m), peak, fade_cm);
    // Multiple k (n = k + 2) starts at n x bottom_m; when that is past the line, the echo loop
    // adds nothing.
    for (size_t k = 0; k < scene.multiples.size(); ++k)
      echo(cm(scene.bottom_m * double(k + 2)), peak * scene.multiples[k], fade_cm * double(k + 2));
  }

  for (const auto& school : scene.schools) {
    const size_t top = cm(school.top_m), height = cm(school.height_m);
    // Stops at the line's end, so a school that runs below the range is cut off.
    for (size_t k = 0; k < height && top + k < n; ++k) {
      // A raised cosine, near 0 at the band's edges and 1 in its middle, is scaled by a speckle
      // factor between 0.6 and 1.0.
      const double shape = 0.5 - 0.5 * std::cos(2 * M_PI * (double(k) + 0.5) / double(height));
      const double speckle = 0.6 + 0.4 * unit(m_seed, ping, uint32_t(top + k), school_stream);
      level[top + k] += school.amplitude * shape * speckle;
    }
  }

  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double v = level[i];
    if (scene.noise)
      v += std::floor(unit(m_seed, ping, uint32_t(i), noise_stream) * (scene.noise + 1));
    // Fractions are dropped and the sum is capped at 1023.
    out[i] = uint16_t(std::min(max_amplitude, std::floor(v)));
  }
}

std::vector<uint16_t> s_echo_synth::line(const s_synth_line& scene, uint32_t ping) const {
  std::vector<uint16_t> out;
  line(scene, ping, out);
  return out;
}

s_synth_line picture_scene(int ping, int pings, uint32_t range_m) {
  s_synth_line scene;
  scene.range_m = range_m;
  scene.noise = 5;
  // t runs from 0 toward 1 over the pings, so each sine moves at its own rate across the picture.
  const double t = ping / double(pings);
  scene.bottom_m = 38 + 7 * std::sin(t * 5.3) + 1.5 * std::sin(t * 41);
  scene.hardness = 0.25 + 0.2 * std::sin(t * 9);
  // Amplitudes are on a decibel scale: 15 is weak, 150 strong, the bottom up
  // to 1023.
  const auto shoal = [&](int period, int length, double peak) {
    // A shoal shows for `length` pings of every `period`, rising and falling as a half sine:
    // shoal(300, 110, 150) is near 150 at ping 55 and 0 for phases 110..299.
    const int phase = ping % period;
    return uint16_t(phase < length ? peak * std::sin(3.14159 * phase / length) : 0);
  };
  // The third school follows the bottom, about 4 m above it.
  scene.schools = {{9 + 2 * std::sin(t * 7), 4, uint16_t(14 + 8 * std::sin(t * 23))},
                   {20 + 3 * std::sin(t * 3), 5, shoal(300, 110, 150)},
                   {scene.bottom_m - 4 + std::sin(t * 17), 3, shoal(220, 70, 60)}};
  return scene;
}

void compress_line(const uint16_t* line, size_t positions, const s_sounder::s_table_restore_echodata& table,
                   tpl_buff_dynamic_resize<uint16_t>& samples) {
  std::vector<uint16_t> thinned;
  // A table with null rows is taken as empty, whatever its count.
  for (uint32_t r = 0; r < (table.rows ? table.count : 0u); ++r) {
    const auto& row = table.rows[r];
    // A row with step 0 adds nothing; otherwise spans follow one another until one would start at
    // or past the line's end.
    for (uint64_t k = 0; k < row.count && row.step; ++k) {
      const uint64_t first = row.start + k * row.step;
      if (first >= positions)
        break;
      // The span is clipped at the line's end: start 0, step 10 over 25 positions gives spans 0-9,
      // 10-19 and 20-24, three samples.
      const uint64_t last = std::min<uint64_t>(first + row.step, positions);
      thinned.push_back(*std::max_element(line + first, line + last));
    }
  }
  // The buffer is sized first and its count is then set to the number of thinned samples before
  // they are copied in.
  samples.resize(uint32_t(thinned.size()), uint32_t(thinned.size()));
  samples.count = uint32_t(thinned.size());
  std::copy(thinned.begin(), thinned.end(), samples.data);
}

void fill_echo_payload(const std::vector<uint16_t>& line, const s_sounder::s_table_restore_echodata& table,
                       s_data::s_sounder_struct& payload) {
  compress_line(line.data(), line.size(), table, payload.samples);
  payload.restore = table;
  // The range is in whole metres: 10000 positions give 100, and a partial metre is dropped.
  payload.range = uint16_t(line.size() / 100);
}

} // namespace s_core::s_test
