#pragma once
#include <algorithm>
#include <cstdint>

#include "panelset/echogram/s_scale_config.h"
#include "shared/export.h"

namespace s_core::s_gui {

// The depth windows an echo view offers, in metres, shallowest first. An
// echo line longer than the last one belongs to no view.
inline constexpr double depth_ranges[] = {5,   10,  15,  20,  30,  40,  60,  80,
                                          100, 150, 200, 300, 400, 600, 800, 1000};
inline constexpr int depth_range_count = 16;
inline constexpr double deepest_range = depth_ranges[depth_range_count - 1];

// A window's start or end in metres as the range events carry it.
inline unsigned short metres16(double metres) {
  return static_cast<unsigned short>(int64_t(std::clamp(metres, 0.0, 1e9)));
}

// The scale columns the frequency panels give their views, each telling
// `listener` when the operator moves it.
//
// An echo view's depth (key 1): the whole table, shifts 0 .. 1000 m, the
// window never ending below the deepest range (1000 m), as the transceiver
// is asked for a line as long as the deepest window and a longer line
// belongs to no view.
KVR_EXPORT s_scale_config depth_scale_config(i_digit_listener* listener);
// The extended view's depth (key 1): the first 8 ranges. Pelagic mode (0)
// counts from the surface like a main view and ends no deeper; bottom mode
// (1) counts up from the bottom, its shift (at most 5 m) lifting the bottom
// into the window.
KVR_EXPORT s_scale_config extended_scale_config(i_digit_listener* listener, int mode);
// The graph's water temperature (key 2): 5 .. 40 degrees, shifts -40 .. 40,
// the values growing upwards; shown at range index 3.
s_scale_config temperature_scale_config(i_digit_listener* listener);
inline constexpr uint8_t temperature_range_index = 3;
// The trawl graph's trawl depth (key 3): the depth table.
s_scale_config trawl_depth_scale_config(i_digit_listener* listener);

} // namespace s_core::s_gui
