/*
 * Gives tests transceiver-style echo payloads and synthetic trawl scenes. The transceiver's
 * restore table is built once and shared, each generated line is thinned through it by
 * fill_echo_payload, and trawl_scene describes per ping what the synthesiser should draw, drifting
 * smoothly with the ping's position in the run.
 */
#include "tests/support/scene_lines.h"

#include <cmath>

#include "devices/pingnode/echo_restore_table.h"

namespace s_core::s_test {

const s_sounder::s_table_restore_echodata& transceiver_restore_table() {
  // A function-local static is initialised once, on first use, so every payload shares one table.
  static const s_sounder::s_table_restore_echodata table = [] {
    s_sounder::s_table_restore_echodata t;
    t.assign(s_devices::s_ktrb_network::echo_restore_rows, s_devices::s_ktrb_network::echo_restore_table);
    return t;
  }();
  return table;
}

template <class P> P transceiver_payload(const wchar_t* device, const std::vector<uint16_t>& line) {
  s_data::s_sounder_struct thinned;
  fill_echo_payload(line, transceiver_restore_table(), thinned);
  P payload;
  payload.source_id = device;
  payload.samples = thinned.samples;
  payload.restore = thinned.restore;
  payload.range = thinned.range;
  return payload;
}

// Only these two explicit instantiations exist, so P can be only s_sounder_struct or
// s_trawl_struct.
template s_data::s_sounder_struct transceiver_payload(const wchar_t*, const std::vector<uint16_t>&);
template s_data::s_trawl_struct transceiver_payload(const wchar_t*, const std::vector<uint16_t>&);

s_synth_line trawl_scene(bool down, int ping, int pings) {
  // Runs from 0 at ping 0 towards 1 at the last ping and drives every slow drift below.
  const double t = ping / double(pings);
  s_synth_line scene;
  scene.surface_m = 0.4;
  scene.surface_amplitude = 600;
  scene.noise = 5;
  if (down) {
    scene.range_m = 30;
    scene.bottom_m = 12 + 3 * std::sin(t * 6.1) + 0.8 * std::sin(t * 37);
    scene.hardness = 0.35 + 0.15 * std::sin(t * 11);
    // The school above the bottom shows for pings 0 to 89 of every 180, rising and falling as a
    // half sine: ping 135 gives phase 135 and strength 0.
    const int phase = ping % 180;
    scene.schools = {{scene.bottom_m - 3.5 + std::sin(t * 19), 2.5,
                      uint16_t(phase < 90 ? 80 * std::sin(3.14159 * phase / 90) : 0)},
                     {4 + std::sin(t * 5), 3, uint16_t(16 + 6 * std::sin(t * 29))}};
  } else {
    scene.range_m = 60;
    // At range 60 this stays between 41 and 49 m.
    scene.bottom_m = 45 + 4 * std::sin(t * 3.7); // the surface, from below
    scene.hardness = 0.3;
    const int phase = ping % 260;
    scene.schools = {
        {20 + 4 * std::sin(t * 5), 6, uint16_t(phase < 120 ? 140 * std::sin(3.14159 * phase / 120) : 0)},
        {33 + 2 * std::sin(t * 13), 3, uint16_t(14 + 6 * std::sin(t * 31))}};
  }
  return scene;
}

} // namespace s_core::s_test
