#pragma once
#include <cstdint>

#include "tests/support/echo_synth.h"

// The sea a simulated vessel fishes in, t seconds into a run: a bottom that
// changes depth, a plankton layer, schools that come and go, fish close over
// the bottom, and a trawl whose head rope rises and sinks above it. Every
// transceiver of one vessel sees the same sea, the trawl sonar from the
// trawl. A pure function of the seed and the time, so a recording and a live
// run with the same seed show the same sea.
namespace s_core::s_sim {

class s_sea_scene {
public:
  explicit s_sea_scene(uint64_t seed);

  // Depth of the bottom under the transducer, in metres.
  double bottom_m(double t) const;
  // Depth of the trawl's head rope below the surface, in metres.
  double trawl_depth_m(double t) const;
  double water_celsius(double t) const; // at the surface
  double trawl_celsius(double t) const; // at the trawl
  // The trawl's four catch sensors, 2 bits each (1 empty, 2 half, 3 full),
  // sensor 1 lowest: they fill one after another as the tow goes on.
  uint8_t catch_sensors(double t) const;

  // What a hull transducer's channel sees over range_m metres; the high
  // frequency shows plankton more and the big schools less.
  s_test::s_synth_line sounder(double t, bool high_frequency, uint32_t range_m) const;
  // What the trawl sonar sees over range_m metres looking down (the bottom
  // below the trawl) or up (the surface above it).
  s_test::s_synth_line trawl(double t, bool down, uint32_t range_m) const;

private:
  double m_mean_depth; // 35 to 70 m
  double m_phase[6];   // of the slow movements, per seed
};

} // namespace s_core::s_sim
