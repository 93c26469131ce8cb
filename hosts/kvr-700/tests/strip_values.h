#pragma once
// Where each data panel of the display program's side strip shows its value
// (not its caption), from the strip's top left, in the layout of the
// real-program tests' profile: the strip stacks the title, time, position,
// speed and heading side by side, water temperature, trawl depth and trawl
// temperature, 210 pixels wide.
#include "tests/support/x_display.h"

namespace s_core::s_test::s_strip_values {

inline constexpr int strip_width = 210;
inline constexpr s_screen_rect position_value{50, 86, 154, 73};
inline constexpr s_screen_rect speed_value{44, 171, 56, 33};
inline constexpr s_screen_rect heading_value{150, 171, 55, 33};
inline constexpr s_screen_rect water_value{90, 216, 114, 28};
inline constexpr s_screen_rect trawl_depth_value{90, 256, 114, 28};
inline constexpr s_screen_rect trawl_temperature_value{90, 296, 114, 28};

} // namespace s_core::s_test::s_strip_values
