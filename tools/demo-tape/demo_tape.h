#pragma once
#include <cstdint>
#include <ctime>

#include "tests/support/tape_writer.h"

// The demo's tape file: the simulated vessel as the sounder line's own tape
// recorder writes it (the format the tape player reads), so that the tape
// player can be tried on a demo installation. Each ping is a frame of both
// channels of the hull sounder (38 and 200 kHz, over 100 m), the sensor
// block with the water temperature and the navigation block with the
// ship's fix. The same request gives the same tape.
namespace s_core::s_sim {

struct s_tape_request {
  uint64_t seed = 1;     // the sea and the track, as the simulator's
  unsigned seconds = 60; // how long a run it holds
  unsigned pings_a_second = 5;
  std::tm start{}; // local time of the first ping
};

s_test::s_tape demo_tape(const s_tape_request& request);

// The tape's file name: "DDMM-hhmm-ss.ech" of its start.
std::string demo_tape_name(const std::tm& start);

} // namespace s_core::s_sim
