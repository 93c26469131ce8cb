/*
 * Tests fit_steinhart_hart: three calibration points must give coefficients a, b and c that the
 * sounder's own converter turns back into the same three temperatures. The points are checked in a
 * fixed order, and only the first failure is reported. Equal temperatures fall back to a constant.
 */
#include <gtest/gtest.h>

#include "devices/pingnode/s_temperature_calcer.h"
#include "platform/decimal_text.h"
#include "rigtune/core/steinhart_hart.h"

using namespace s_core::s_rigtune;
using s_core::s_platform::fixed_decimal_text;

// The fit through 0, 25 and 50 degrees, and the sounder's own conversion
// gives the three temperatures back.
TEST(steinhart_hart, three_points_give_the_coefficients) {
  // Three points, each a temperature in degrees Celsius and a resistance in ohms.
  const s_calibration_point points[3] = {{0, 32650}, {25, 10000}, {50, 3603}};
  const s_steinhart_hart_fit fit = fit_steinhart_hart(points);
  ASSERT_TRUE(fit.error.empty());
  // The coefficients are compared as text cut to 9 decimals, so tiny floating-point differences
  // between builds do not fail the test.
  EXPECT_EQ(fixed_decimal_text(fit.a, 9), L"0.001125257");
  EXPECT_EQ(fixed_decimal_text(fit.b, 9), L"0.000234720");
  EXPECT_EQ(fixed_decimal_text(fit.c, 9), L"0.000000086");

  s_core::s_devices::s_ktrb_network::s_temperature_calcer calcer;
  calcer.set_coefficients(fit.a, fit.b, fit.c);
  for (const s_calibration_point& p : points) {
    double celsius = -100;
    // The converter takes whole ohms as uint16_t, so this round trip needs resistances of at most
    // 65535; the largest here is 32650.
    ASSERT_TRUE(calcer.temperature(uint16_t(p.ohms), celsius));
    EXPECT_NEAR(celsius, p.celsius, 1e-6) << p.ohms;
  }
}

// The expected messages show the order of the checks. In {0, 0},{25, 10000},{50.5, 3603}, R1 = 0
// is out of range too, yet T3 is reported, so every temperature is checked before any resistance.
// The first case passes with T1 = -10 and R2 = 900000, so both ends of each range are allowed, and
// temperatures need not be in ascending order.
TEST(steinhart_hart, points_are_checked_in_order) {
  const struct {
    s_calibration_point points[3];
    const wchar_t* error;
  } cases[] = {
      {{{-10, 1}, {50, 900000}, {20, 5000}}, L""},
      {{{-10.01, 32650}, {25, 10000}, {50, 3603}},
       L"Value 'T1' Temp is incorrect\nMust be from -10C to 50C."},
      {{{0, 0}, {25, 10000}, {50.5, 3603}}, L"Value 'T3' Temp is incorrect\nMust be from -10C to 50C."},
      {{{0, 32650}, {25, 0.5}, {50, 900000.5}},
       L"Value 'R2' Resistor is incorrect\nMust be from 1 Ohm to 900000 Ohm."},
      {{{0, 32650}, {25, 10000}, {50, 900000.5}},
       L"Value 'R3' Resistor is incorrect\nMust be from 1 Ohm to 900000 Ohm."},
      {{{0, 32650}, {25, 10000}, {50, 32650}}, L"Please choose different value of resistors"},
      {{{0, 5000}, {25, 5000}, {50, 3603}}, L"Please choose different value of resistors"},
  };
  for (const auto& c : cases) {
    const s_steinhart_hart_fit fit = fit_steinhart_hart(c.points);
    EXPECT_EQ(fit.error, c.error);
    // A refused fit gives no coefficients: their sum must be exactly zero.
    if (!fit.error.empty()) {
      EXPECT_EQ(fit.a + fit.b + fit.c, 0.0);
    }
  }
}

TEST(steinhart_hart, equal_temperatures_give_a_constant) {
  const s_calibration_point points[3] = {{20, 1000}, {20, 2000}, {20, 3000}};
  const s_steinhart_hart_fit fit = fit_steinhart_hart(points);
  ASSERT_TRUE(fit.error.empty());
  EXPECT_EQ(fit.c, 0.0);
  EXPECT_EQ(fit.b, 0.0);
  // With no spread in temperature, only the constant term is left: a = 1 / 293.15 kelvin, about
  // 0.0034112.
  EXPECT_EQ(fit.a, 1 / (20 + 273.15));
}
