#include "graphics/colors/level_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace s_core::s_colors {
namespace {

// floor(20 * log10(size)): full scale in whole dB.
double full_scale_db(size_t size) {
  return std::floor(20 * std::log10(double(size)));
}

} // namespace

size_t level_table_size(double range_db) {
  const double n = std::pow(10.0, range_db / 20);
  if (!(n >= 2) || n >= double(level_table_max) + 1)
    return 0;
  return size_t(n);
}

bool level_step_ok(double step_db) {
  return step_db > 0 && std::isfinite(step_db) && full_scale_db(level_table_max) / step_db <= level_table_max;
}

int build_level_table(std::vector<int>& table, size_t size, double step_db) {
  table.assign(size, 0);
  if (size < 2)
    return 0;
  const double top = full_scale_db(size);
  const int levels = int(std::trunc(top / step_db));

  // From full scale down, every step of step_db dB one level lower. Rounding
  // in c may run one step past level 0: it stops there.
  int level = levels - 1;
  double upper = double(size);
  for (double c = top - step_db; c > 0 && level >= 0; c -= step_db) {
    const double a = std::pow(10.0, c / 20);
    for (long i = long(std::floor(upper - 1)); i >= long(std::floor(a)) + 1; --i)
      table[size_t(i)] = level;
    --level;
    upper = a + 1;
  }

  // The quietest amplitudes: a straight ramp up to the level of entry n - 1
  // (read anew each time, so the last entry takes the ramp's own value).
  const size_t n = size_t(std::min(std::trunc(16 / step_db), double(size)));
  for (size_t i = 0; i < n; ++i)
    table[i] = int(int64_t(i) * table[n - 1] / int64_t(n));
  if (table[1] == 0)
    table[1] = 1;
  return levels;
}

int count_distinct_levels(const std::vector<int>& table) {
  int runs = table.empty() ? 0 : 1;
  for (size_t i = 1; i < table.size(); ++i)
    runs += table[i] != table[i - 1];
  return runs + 1;
}

} // namespace s_core::s_colors
