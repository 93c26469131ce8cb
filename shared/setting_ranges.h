#pragma once
#include <cstdint>

// What the settings pages let the operator set, for every place that takes
// such a setting from elsewhere (a profile): a value outside was never set
// by hand.
namespace s_core::s_data {

// Depth alarms, metres: the alarm pages step 0 up to this.
inline constexpr int32_t alarm_depth_max = 1995;
// The bottom search's level, dB.
inline constexpr int32_t search_level_min = -60;
inline constexpr int32_t search_level_max = 0;
// The display page's grid line counts.
inline constexpr uint8_t grid_line_counts[] = {5, 10, 15};

} // namespace s_core::s_data
