#pragma once
#include <cstdint>

namespace s_core::s_gui {

// The window of values a scale shows over the height of its view: from the
// shift to shift + range for a downward scale, counted from the top; an
// upward scale shows range - shift at the top down to -shift at the bottom.
// A plain copy, so the thread that writes echo lines reads one consistent
// window while the operator moves the scale.
struct s_scale_window {
  double shift = 0;
  double range = 0; // the range table's entry; 0 when the table is empty
  uint8_t range_index = 0;
  bool downward = true;

  double start() const { return shift; }
  double end() const { return shift + range; }
  // The value at a fraction of the height (0 the top).
  double depth_at(double fraction) const {
    return downward ? shift + fraction * range : range * (1 - fraction) - shift;
  }
  // The fraction of the height where the value lies, ends included; false
  // (and the value kept) outside the window or without a range.
  bool fraction_of(double* value) const {
    const double low = downward ? shift : -shift;
    if (!value || !(range > 0) || *value < low || *value > low + range)
      return false;
    const double f = (*value - low) / range;
    *value = downward ? f : 1 - f;
    return true;
  }
};

} // namespace s_core::s_gui
