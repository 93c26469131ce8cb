/*
 * Builds a tape in memory, one frame per simulated ping, from a sea scene, a ship track and an
 * echo synthesiser all seeded from the request, so equal requests give equal tapes. The header
 * takes its date and start from the request's local start and its stop from start plus the run's
 * seconds. Each frame packs both hull sounder channels, the water temperature and the ship's fix
 * in UTC.
 */
#include "tools/demo-tape/demo_tape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tests/support/echo_synth.h"
#include "tools/sim/sea_scene.h"
#include "tools/sim/ship_track.h"

namespace s_core::s_sim {

namespace {

// Both channels over 100 m (range index 5: 5000 samples of 2 cm); channel
// 1's data lies behind channel 0's and the smallest range (index 0) skipped.
constexpr uint8_t range_index = 5, skipped_index = 0;
constexpr uint32_t range_m = 100;

// One byte a sample, as the tape keeps it: the stronger of the two
// centimetres a sample spans, a quarter of the amplitude.
void put_channel(const std::vector<uint16_t>& line, std::vector<uint8_t>& data, size_t at) {
  // Writes 5000 bytes (100 m at 50 a metre), reading two line samples for each, and stops early at
  // the end of `data`. Samples past the line's end count as 0.
  for (size_t i = 0; i < range_m * 50 && at + i < data.size(); ++i) {
    const uint16_t a = 2 * i < line.size() ? line[2 * i] : 0;
    const uint16_t b = 2 * i + 1 < line.size() ? line[2 * i + 1] : 0;
    // Example: samples 1000 and 600 give 1000 / 4 = 250; 2000 would give 500, which is capped at
    // 255.
    data[at + i] = uint8_t(std::min(255, std::max(a, b) / 4));
  }
}

} // namespace

s_test::s_tape demo_tape(const s_tape_request& request) {
  const s_sea_scene sea(request.seed);
  s_ship_track track(request.seed);
  const s_test::s_echo_synth synth(request.seed);
  std::tm start = request.start;
  // mktime normalises the copy, so the date and start bytes below use the normalised fields.
  const std::time_t first = std::mktime(&start);
  // Example: 60 seconds at 5 pings a second gives 300 frames.
  const unsigned pings = request.seconds * request.pings_a_second;

  s_test::s_tape tape;
  tape.date[0] = uint8_t(start.tm_mday);
  tape.date[1] = uint8_t(start.tm_mon + 1);
  tape.date[2] = uint8_t(start.tm_year % 100);
  tape.start[0] = uint8_t(start.tm_hour);
  tape.start[1] = uint8_t(start.tm_min);
  tape.start[2] = uint8_t(start.tm_sec);
  std::tm stop_tm{};
  const std::time_t stop = first + std::time_t(request.seconds);
  localtime_r(&stop, &stop_tm);
  tape.stop[0] = uint8_t(stop_tm.tm_hour);
  tape.stop[1] = uint8_t(stop_tm.tm_min);
  tape.stop[2] = uint8_t(stop_tm.tm_sec);

  std::vector<uint16_t> low, high;
  for (unsigned ping = 0; ping < pings; ++ping) {
    const double t = double(ping) / request.pings_a_second;
    // The track moves only by the time since its last step. At 5 pings a second, ping 7 is at t =
    // 1.4 s.
    track.advance(t - track.elapsed());
    // Truncates t, so the frames within one second share a timestamp.
    const std::time_t now = first + std::time_t(t);
    const s_ship_fix fix = track.fix(sea, now);

    s_test::s_tape_frame f;
    f.mode = 2;
    f.skip_index = skipped_index;
    for (s_test::s_tape_channel& c : f.channel) {
      c.range_index = range_index;
      c.flag = 1;
    }
    f.data = s_test::tape_echo_data(f, 0);
    // Sizes the data for this frame's channel layout, then zeroes it, so any bytes the channels
    // don't write stay 0.
    std::fill(f.data.begin(), f.data.end(), 0);
    synth.line(sea.sounder(t, false, range_m), ping, low);
    synth.line(sea.sounder(t, true, range_m), ping, high);
    put_channel(low, f.data, 0);
    // Channel 1 starts after channel 0's 100 m and the skipped range's span, counted at 50 bytes a
    // metre.
    put_channel(high, f.data, size_t(s_test::tape_range(skipped_index) + range_m) * 50);
    // Tenths of a degree: 7.26 °C is stored as 73.
    f.sensors.water_temperature = int16_t(std::lround(fix.water_celsius * 10));
    f.sensors.flags = 2; // no trawl depth: a hull sounder
    std::tm utc{};
    gmtime_r(&now, &utc);
    f.navigation = s_test::s_tape_navigation{fix.latitude,
                                             fix.longitude,
                                             fix.course_deg,
                                             fix.speed_kn,
                                             uint8_t(utc.tm_hour),
                                             uint8_t(utc.tm_min),
                                             uint8_t(utc.tm_sec),
                                             uint8_t(utc.tm_mday),
                                             uint8_t(utc.tm_mon + 1),
                                             uint8_t(utc.tm_year % 100)};
    tape.frames.push_back(std::move(f));
  }
  return tape;
}

std::string demo_tape_name(const std::tm& start) {
  char name[32];
  std::snprintf(name, sizeof name, "%02d%02d-%02d%02d-%02d.ech", start.tm_mday, start.tm_mon + 1,
                start.tm_hour, start.tm_min, start.tm_sec);
  // Example: 12 June at 05:30:00 gives "1206-0530-00.ech".
  return name;
}

} // namespace s_core::s_sim
