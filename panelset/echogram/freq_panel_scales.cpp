/*
 * Builds every scale column from one template: a two-decimal cursor text, shifts from 0 to 1000 in
 * steps of 1 and values growing downward; each public function overrides only where its scale
 * differs.
 */
#include "panelset/echogram/freq_panel_scales.h"

#include <algorithm>
#include <cwchar>

namespace s_core::s_gui {

namespace {

s_scale_config scale(i_digit_listener* listener, uint8_t key, const wchar_t* label_format,
                     const double* ranges, int count) {
  s_scale_config config;
  // At most format_length - 1 characters are copied, so the buffer's last slot is never written
  // here.
  std::wcsncpy(config.cursor_format, L"%.2f %s", s_scale_config::format_length - 1);
  std::wcsncpy(config.label_format, label_format, s_scale_config::format_length - 1);
  std::copy_n(ranges, count, config.ranges);
  config.range_count = uint8_t(count);
  config.min_shift = 0;
  config.max_shift = 1000;
  config.shift_step = 1.0;
  config.listener = listener;
  config.key = key;
  config.downward = true;
  return config;
}

} // namespace

s_scale_config depth_scale_config(i_digit_listener* listener) {
  s_scale_config config = scale(listener, 1, L"%.0f", depth_ranges, depth_range_count);
  config.max_end = deepest_range;
  return config;
}

s_scale_config extended_scale_config(i_digit_listener* listener, int mode) {
  s_scale_config config = scale(listener, 1, L"%.0f", depth_ranges, 8);
  // Bottom mode counts upward from the bottom, so it caps the shift at 5 m instead of the window's
  // end; any other mode gets the pelagic limits.
  if (mode == 1) {
    config.max_shift = 5;
    config.downward = false;
  } else {
    config.max_end = deepest_range;
  }
  return config;
}

s_scale_config temperature_scale_config(i_digit_listener* listener) {
  static constexpr double degrees[] = {5, 10, 20, 40};
  s_scale_config config = scale(listener, 2, L"%.1f\u00b0", degrees, 4);
  config.min_shift = -40;
  config.max_shift = 40;
  config.downward = false;
  return config;
}

s_scale_config trawl_depth_scale_config(i_digit_listener* listener) {
  return scale(listener, 3, L"%.0f", depth_ranges, depth_range_count);
}

} // namespace s_core::s_gui
