#pragma once
#include <cstdint>

namespace s_core::s_devices::s_ktrb_network {

// Temperature of the transceiver's own thermistor from its resistance
// reading, with the Steinhart-Hart coefficients of the configuration:
// T = 1 / (A + B ln R + C (ln R)^3) - 273.15. The last reading and its result
// are remembered; both start at 0, so a reading of 0 gives 0.
class s_temperature_calcer {
public:
  // New coefficients forget the remembered reading.
  void set_coefficients(double a, double b, double c);

  // False when the formula gives no finite temperature (missing or zero
  // coefficients): such a value must not travel on to displays and NMEA.
  bool temperature(uint16_t reading, double& celsius);

private:
  double m_a = 0, m_b = 0, m_c = 0;
  uint16_t m_last_reading = 0;
  double m_last_celsius = 0;
};

} // namespace s_core::s_devices::s_ktrb_network
