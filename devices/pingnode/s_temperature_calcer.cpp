/*
 * Evaluates the Steinhart-Hart formula on a thermistor reading and caches the last reading with
 * its result, so a repeated reading skips the logarithm; new coefficients reset that cache.
 */
#include "devices/pingnode/s_temperature_calcer.h"

#include <cmath>

namespace s_core::s_devices::s_ktrb_network {

void s_temperature_calcer::set_coefficients(double a, double b, double c) {
  m_a = a;
  m_b = b;
  m_c = c;
  m_last_reading = 0;
  m_last_celsius = 0;
}

bool s_temperature_calcer::temperature(uint16_t reading, double& celsius) {
  if (reading != m_last_reading) {
    const double ln_r = std::log(double(reading));
    const double t = 1.0 / (m_a + m_b * ln_r + m_c * ln_r * ln_r * ln_r) - 273.15;
    if (!std::isfinite(t))
      return false;
    m_last_reading = reading;
    m_last_celsius = t;
  }
  celsius = m_last_celsius;
  return true;
}

} // namespace s_core::s_devices::s_ktrb_network
