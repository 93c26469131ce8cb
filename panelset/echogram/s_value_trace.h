#pragma once
#include <cmath>

namespace s_core::s_gui {

// One curve of a graph channel (water temperature, trawl depth): the last
// measured value and the value shown, which moves half way towards it per
// graph column and settles on it once a move is below 0.01. No lock: the
// frequency panel keeps it under its own.
struct s_value_trace {
  double value = 0;
  double shown = 0;
  bool valid = false;

  // A new measurement. A curve that was not valid starts at the value
  // itself, whatever gives it: never a climb from 0 or from where it
  // stopped. A valid one moves on from where it is shown.
  void take(double v) {
    value = v;
    if (!valid)
      shown = v;
    valid = true;
  }

  // The segment of the next column, from the value shown to the next one;
  // false (nothing to draw) while not valid.
  bool step(double* from, double* to) {
    if (!valid)
      return false;
    const double delta = (value - shown) * 0.5;
    *from = shown;
    if (delta != 0) {
      shown += delta;
      if (std::fabs(delta) < 0.01)
        shown = value;
    }
    *to = *from + delta;
    return true;
  }
};

} // namespace s_core::s_gui
