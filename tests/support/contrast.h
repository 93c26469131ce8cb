#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace s_core::s_test {

// WCAG's relative luminance of an sRGB colour (red, green, blue bytes).
inline double relative_luminance(const uint8_t* rgb) {
  const auto linear = [](uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

// WCAG's contrast ratio of two relative luminances (1 to 21).
inline double contrast_ratio(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace s_core::s_test
