#pragma once
#include <cstdint>
#include <string>

// The thermistor models a transceiver's water temperature sensor may have,
// and the Steinhart-Hart fit of a user's own thermistor through three
// calibration points: T = 1 / (A + B ln R + C (ln R)^3) - 273.15.
namespace s_core::s_rigtune {

struct s_thermistor_model {
  const wchar_t* name;
  double a, b, c;
  bool user_fields; // the coefficients come from the fit
};

// Indexed by the stored sensor type: "NONE", three known models, "USER TYPE".
inline constexpr s_thermistor_model thermistor_models[] = {
    {L"NONE", 0, 0, 0, false},
    {L"VX-TR05K", 0.00128042, 0.000236894, 9.1e-8, false},
    {L"VX-TR10K", 0.001124975, 0.0002348, 8.5e-8, false},
    {L"NRD K-420", 0.001202872, 0.00025229, 4e-9, false},
    {L"USER TYPE", 0, 0, 0, true},
};
inline constexpr uint32_t user_thermistor_type = 4;

struct s_calibration_point {
  double celsius; // -10 to 50
  double ohms;    // 1 to 900000
};

struct s_steinhart_hart_fit {
  // Empty when the coefficients were computed; otherwise the user's message
  // and the coefficients are not set.
  std::wstring error;
  double a = 0, b = 0, c = 0;
};

// The fit through three points, the points checked in the order T1, T2, T3,
// R1, R2, R3 first.
s_steinhart_hart_fit fit_steinhart_hart(const s_calibration_point (&points)[3]);

} // namespace s_core::s_rigtune
