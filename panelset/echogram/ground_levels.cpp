#include "panelset/echogram/ground_levels.h"

#include <algorithm>
#include <array>

namespace s_core::s_sounder {
namespace {

std::array<int, ground_level_max + 1> build_levels() {
  std::array<int, ground_level_max + 1> levels{};
  levels[0] = 1000;
  double amplitude = 1023;
  for (unsigned i = 1; i <= ground_level_max; ++i) {
    amplitude /= 1.122; // divided step by step, as the levels were always made
    levels[i] = int(amplitude);
  }
  return levels;
}

} // namespace

int ground_level_amplitude(unsigned level) {
  static const std::array<int, ground_level_max + 1> levels = build_levels();
  return levels[std::min(level, ground_level_max)];
}

} // namespace s_core::s_sounder
