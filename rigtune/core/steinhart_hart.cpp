/*
 * Checks the three calibration points against the accepted ranges, temperatures first, and returns
 * the first failing point's message. It then turns each point into 1/kelvin and ln R and solves
 * the three linear equations y = A + B l + C l^3 by elimination.
 */
#include "rigtune/core/steinhart_hart.h"

#include <cmath>

namespace s_core::s_rigtune {
namespace {

constexpr double kelvin_offset = 273.15;

std::wstring temperature_message(int i) {
  return L"Value 'T" + std::to_wstring(i + 1) + L"' Temp is incorrect\nMust be from -10C to 50C.";
}

std::wstring resistance_message(int i) {
  return L"Value 'R" + std::to_wstring(i + 1) + L"' Resistor is incorrect\nMust be from 1 Ohm to 900000 Ohm.";
}

} // namespace

s_steinhart_hart_fit fit_steinhart_hart(const s_calibration_point (&points)[3]) {
  s_steinhart_hart_fit fit;
  // Written so that NaN fails the range tests too.
  for (int i = 0; i < 3; ++i)
    if (!(points[i].celsius >= -10 && points[i].celsius <= 50)) {
      fit.error = temperature_message(i);
      return fit;
    }
  for (int i = 0; i < 3; ++i)
    if (!(points[i].ohms >= 1 && points[i].ohms <= 900000)) {
      fit.error = resistance_message(i);
      return fit;
    }
  double y[3], l[3];
  for (int i = 0; i < 3; ++i) {
    y[i] = 1 / (points[i].celsius + kelvin_offset);
    l[i] = std::log(points[i].ohms);
  }
  // Equal resistances would make a denominator below zero, so they are refused before any
  // division.
  if (l[0] == l[1] || l[0] == l[2] || l[1] == l[2]) {
    fit.error = L"Please choose different value of resistors";
    return fit;
  }
  const double l3[3] = {l[0] * l[0] * l[0], l[1] * l[1] * l[1], l[2] * l[2] * l[2]};
  // Scaling the second difference by this ratio makes its B term match the first's, so subtracting
  // them leaves only C. B and then A follow by back substitution.
  const double ratio = (l[0] - l[1]) / (l[0] - l[2]);
  fit.c = ((y[0] - y[1]) - (y[0] - y[2]) * ratio) / ((l3[0] - l3[1]) - (l3[0] - l3[2]) * ratio);
  fit.b = ((y[0] - y[1]) - fit.c * (l3[0] - l3[1])) / (l[0] - l[1]);
  fit.a = y[0] - fit.c * l3[0] - fit.b * l[0];
  return fit;
}

} // namespace s_core::s_rigtune
