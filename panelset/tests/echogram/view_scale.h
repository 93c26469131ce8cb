#pragma once
#include "panelset/echogram/s_scale_config.h"

// A view's rows and its depth scale, as the echogram tests set them up.
namespace s_core::s_test {

// The rows of every echo column a view holds.
inline constexpr int view_rows = 1000;

// The depth ranges of a sounder, in metres.
inline constexpr double depth_table[] = {5,   10,  15,  20,  30,  40,  60,  80,
                                         100, 150, 200, 300, 400, 600, 800, 1000};

// The view's depth scale (key 1) over the first `ranges` ranges, shifted by
// up to 1000 m.
inline s_gui::s_scale_config depth_config(s_gui::i_digit_listener* listener = nullptr, int ranges = 16) {
  s_gui::s_scale_config config;
  for (int k = 0; k < ranges; ++k)
    config.ranges[k] = depth_table[k];
  config.range_count = uint8_t(ranges);
  config.min_shift = 0;
  config.max_shift = 1000;
  config.shift_step = 1;
  config.listener = listener;
  config.key = 1;
  return config;
}

} // namespace s_core::s_test
