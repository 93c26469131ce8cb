#pragma once
#include <numbers>

namespace s_core::s_test {

// Angles as the drawing code takes them: in float radians.
inline constexpr float pi = std::numbers::pi_v<float>;

} // namespace s_core::s_test
