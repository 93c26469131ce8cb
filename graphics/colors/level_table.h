#pragma once
#include <cstddef>
#include <vector>

#include "shared/export.h"

namespace s_core::s_colors {

// The most amplitudes a level table covers: echo amplitudes are 16-bit.
constexpr size_t level_table_max = 65536;

// Amplitudes covered by a range of `range_db` dB: truncate(10^(range/20)),
// or 0 when that is not a number from 2 to level_table_max.
KVR_EXPORT size_t level_table_size(double range_db);

// Whether a table may be built with `step_db`: positive, and giving at most
// level_table_max levels even over the largest table (a step of about
// 0.0015 dB or more), so building always ends soon.
bool level_step_ok(double step_db);

// Fills `table` with `size` entries, one level per whole step of `step_db`
// dB below full scale, the quietest amplitudes (below 16 / step) as a
// straight ramp from 0. The caller checks size and step with the functions
// above.
// Returns the number of levels.
int build_level_table(std::vector<int>& table, size_t size, double step_db);

// Runs of equal neighbouring entries, plus one.
int count_distinct_levels(const std::vector<int>& table);

} // namespace s_core::s_colors
