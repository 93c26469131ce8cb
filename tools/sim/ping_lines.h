#pragma once
#include <cstdint>
#include <vector>

#include "devices/pingnode/settings_body.h"
#include "tests/support/echo_frame_writer.h"
#include "tools/sim/sea_scene.h"
#include "tools/sim/sim_transceivers.h"

// What one ping of a simulated transceiver brings back, under the settings
// the display sent it: the channels its ping mode names over the ranges it
// was given (a trawl sonar's transducer as its trawl mode says, both in turn
// when told so), thinned as the hardware thins them, and in the trailer its
// own water thermistor's reading and the trawl's sensors.
namespace s_core::s_sim {

// Longest range a simulated transceiver sounds: what the display may ask
// beyond it is sounded to here, so no request makes a line without bound.
constexpr uint32_t max_range_m = 2000;

struct s_ping {
  double t = 0;      // seconds into the run
  unsigned ping = 0; // pings made before this one
};

// The bottom (or, for a trawl sonar, the distance to the bottom or the
// surface) the ping shows on its first channel, in metres: what the display's
// bottom search should find.
struct s_ping_result {
  double bottom_m = 0;
  bool down = true; // trawl sonar: looking down
};

// What a thermistor with these Steinhart-Hart coefficients reads in water
// of `celsius` degrees: the reading the sounder device turns back into the
// nearest temperature.
uint16_t thermistor_reading(double celsius, double sha, double shb, double shc);

class s_ping_lines {
public:
  s_ping_lines(const s_sea_scene& sea, uint64_t seed) : m_sea(sea), m_synth(seed) {}

  s_ping_result make(const s_sim_transceiver& transceiver,
                     const s_devices::s_ktrb_network::s_settings_body& settings, const s_ping& ping,
                     s_test::s_fake_echo_line& line);

  // One channel's line in full (a position a centimetre), before thinning:
  // what the recording tool turns into payloads.
  void sounder_channel(bool high_frequency, uint32_t range_m, const s_ping& ping,
                       std::vector<uint16_t>& out) const;
  void trawl_channel(bool down, uint32_t range_m, const s_ping& ping, std::vector<uint16_t>& out) const;

private:
  void thin(const std::vector<uint16_t>& full, std::vector<uint16_t>& samples);

  const s_sea_scene& m_sea;
  s_test::s_echo_synth m_synth;
  std::vector<uint16_t> m_full;
  tpl_buff_dynamic_resize<uint16_t> m_thinned;
};

} // namespace s_core::s_sim
