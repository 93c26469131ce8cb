#pragma once
#include <string>
#include <vector>

#include "tools/sim/ship_track.h"

// A fix as the vessel's sensors put it on an NMEA 0183 bus, once a second:
// RMC and ZDA from the GPS (position, time, date), VTG (course and speed over
// ground), HDT from the gyro, MTW from the water thermometer and DBT from the
// ship's own sounder. Numbers are written with a decimal point whatever the
// locale.
namespace s_core::s_sim {

// The sentences of one fix, in the order a bus carries them, each framed
// with its checksum and CR LF.
std::vector<std::string> ship_sentences(const s_ship_fix& fix);

} // namespace s_core::s_sim
