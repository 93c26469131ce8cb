/*
 * Checks the Steinhart–Hart conversion in s_temperature_calcer. After set_coefficients,
 * temperature(reading, out) uses the raw reading itself as the resistance, writes 1/(a + b·ln r +
 * c·ln³ r) − 273.15 and returns true. When that denominator is zero, it returns false and leaves
 * out unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "devices/pingnode/s_temperature_calcer.h"

using s_core::s_devices::s_ktrb_network::s_temperature_calcer;

namespace {
// Coefficients of a common 10 kOhm NTC thermistor.
constexpr double sha = 1.129148e-3, shb = 2.34125e-4, shc = 8.76741e-8;
} // namespace

TEST(temperature_calcer, steinhart_hart_formula) {
  s_temperature_calcer calc;
  calc.set_coefficients(sha, shb, shc);
  struct {
    uint16_t reading;
    double celsius;
  } cases[] = {{10000, 25.0}, {32650, 0.0}, {3602, 50.0}};
  for (const auto& c : cases) {
    double t = -1000;
    ASSERT_TRUE(calc.temperature(c.reading, t));
    const double ln_r = std::log(double(c.reading));
    // The formula is recomputed here, so the match must be exact. For reading 10000, ln r ≈ 9.2103
    // and the denominator ≈ 3.3540e-3, giving 298.15 K, which is 25.0 °C.
    EXPECT_DOUBLE_EQ(t, 1 / (sha + shb * ln_r + shc * ln_r * ln_r * ln_r) - 273.15);
    EXPECT_NEAR(t, c.celsius, 0.1) << c.reading;
  }
}

TEST(temperature_calcer, starts_at_zero_and_remembers_the_last_reading) {
  s_temperature_calcer calc;
  calc.set_coefficients(sha, shb, shc);
  double t = -1;
  ASSERT_TRUE(calc.temperature(0, t)); // the remembered start value
  EXPECT_EQ(t, 0.0);
  double first = 0, again = 0;
  ASSERT_TRUE(calc.temperature(10000, first));
  ASSERT_TRUE(calc.temperature(10000, again));
  // EXPECT_EQ rather than a tolerance: the same reading must give the identical double both times.
  EXPECT_EQ(first, again);
}

TEST(temperature_calcer, no_coefficients_give_no_temperature) {
  s_temperature_calcer calc; // all zero: 1 / 0
  double t = 12.5;
  EXPECT_FALSE(calc.temperature(10000, t));
  // On a failed conversion, the caller's previous value survives untouched.
  EXPECT_EQ(t, 12.5);
  calc.set_coefficients(0, 1e-3, 0); // ln 1 = 0: 1 / 0 again
  EXPECT_FALSE(calc.temperature(1, t));
  EXPECT_EQ(t, 12.5);
  calc.set_coefficients(sha, shb, shc);
  EXPECT_TRUE(calc.temperature(10000, t));
  EXPECT_TRUE(std::isfinite(t));
}
