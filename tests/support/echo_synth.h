#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/s_data_sounder.h"
#include "shared/s_table_restore_echodata.h"
#include "shared/tpl_buff_dynamic_resize.h"

// Synthetic echo lines for panel tests, pictures and benchmarks: a surface
// band, a bottom of chosen depth and hardness, background noise and fish
// schools, one amplitude (0..1023) per centimetre from the transducer.
//
//   s_echo_synth synth(7);                    // the seed
//   s_synth_line scene;                       // 100 m, surface band only
//   scene.bottom_m = 42.5;
//   scene.schools.push_back({12, 3, 600});    // 12..15 m
//   std::vector<uint16_t> line = synth.line(scene, ping);
//
// Everything is a pure function of (seed, ping, description): a line can be
// made again in any order and on any machine with the same values.
namespace s_core::s_test {

// A fish school: a band of echo between top_m and top_m + height_m, strongest
// in its middle and speckled.
struct s_synth_school {
  double top_m = 0;
  double height_m = 0;
  uint16_t amplitude = 0; // strongest value, 0..1023
};

struct s_synth_line {
  uint32_t range_m = 100; // the line has range_m x 100 positions
  // Transmit ringing: from the transducer down to surface_m, fading from
  // surface_amplitude to half of it. 0 m leaves it out.
  double surface_m = 1.0;
  uint16_t surface_amplitude = 1000;
  // The bottom echo starts at bottom_m (0 = no bottom in the line). Its peak
  // is 1023 x hardness, reached 4 cm below its start; it then fades over
  // 30 cm for the hardest bottom (1) and up to 150 cm for the softest (0).
  double bottom_m = 0;
  double hardness = 0.7;
  // Later echoes of the bottom, the sound having gone down and up once or
  // twice more: the n-th (n = 2, 3, ...) starts at n x bottom_m, its peak
  // multiples[n - 2] x the bottom's, fading n times as slowly. Empty: none.
  std::vector<double> multiples;
  uint16_t noise = 0; // background noise, uniform 0..noise, everywhere
  std::vector<s_synth_school> schools;
};

class s_echo_synth {
public:
  explicit s_echo_synth(uint64_t seed) : m_seed(seed) {}

  // The line of ping number `ping`. The first form reuses out's storage.
  void line(const s_synth_line& scene, uint32_t ping, std::vector<uint16_t>& out) const;
  std::vector<uint16_t> line(const s_synth_line& scene, uint32_t ping) const;

private:
  uint64_t m_seed;
};

// The scene of the echogram pictures at ping `ping` of `pings`, over
// `range_m`: a layer of plankton, a school passing at mid-water and fish
// close over a bottom that rises and falls between about 30 and 46 m, each
// coming and going, over light noise.
s_synth_line picture_scene(int ping, int pings, uint32_t range_m);

// Thins a line out as a transceiver does: every row of the table gives one
// sample per `step` positions, the strongest value of its span, for as long
// as the span starts inside the line. Appends nothing for rows past the line.
void compress_line(const uint16_t* line, size_t positions, const s_sounder::s_table_restore_echodata& table,
                   tpl_buff_dynamic_resize<uint16_t>& samples);

// The line as an echo payload: samples thinned out through `table`, the table
// copied, the range set from the line's length.
void fill_echo_payload(const std::vector<uint16_t>& line, const s_sounder::s_table_restore_echodata& table,
                       s_data::s_sounder_struct& payload);

} // namespace s_core::s_test
