#pragma once
#include <cstdint>
#include <vector>

#include "tests/support/echo_synth.h"
#include "tests/support/scene_lines.h"

// How many samples a transceiver sends for a range: its table thins the
// line's range_m x 100 positions.
inline size_t samples_for(uint32_t range_m) {
  std::vector<uint16_t> flat(size_t(range_m) * 100, 0);
  tpl_buff_dynamic_resize<uint16_t> out;
  s_core::s_test::compress_line(flat.data(), flat.size(), s_core::s_test::transceiver_restore_table(), out);
  return out.count;
}
