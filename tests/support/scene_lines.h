#pragma once
#include <cstdint>
#include <vector>

#include "shared/s_data_sounder.h"
#include "tests/support/echo_synth.h"

namespace s_core::s_test {

// How a transceiver of the KTRB line thins a line: its own restore table.
const s_sounder::s_table_restore_echodata& transceiver_restore_table();

// A generated line as a transceiver of the KTRB line sends it: thinned
// through the transceiver's own restore table into an echo payload from
// `device` (P is s_sounder_struct or s_trawl_struct).
template <class P> P transceiver_payload(const wchar_t* device, const std::vector<uint16_t>& line);

// What a trawl sonar sees at ping `ping` of `pings`, looking down (the
// bottom 8 to 16 m below, fish close over it) or up (the surface 40 to 50 m
// above, a school passing between).
s_synth_line trawl_scene(bool down, int ping, int pings);

} // namespace s_core::s_test
