/*
 * Turns elapsed milliseconds into whole seconds and, at the end of each eleven-second window,
 * drops the external flag if that window saw no external time.
 */
#include "devices/time/s_time_gate.h"

namespace s_core::s_devices {

bool s_time_gate::tick(uint32_t elapsed_ms) {
  const uint64_t sum = uint64_t(m_elapsed) + elapsed_ms;
  if (sum < period_ms) {
    m_elapsed = static_cast<uint32_t>(sum);
    return false;
  }
  // What passes the full second is dropped, not carried: 700 then 500 ms complete one second and
  // the next starts from zero.
  m_elapsed = 0;
  if (++m_ticks > window_ticks) {
    if (m_external_count.exchange(0) == 0)
      m_external_active = false;
    m_ticks = 0;
  }
  return m_working && !m_external_active;
}

void s_time_gate::on_external_time() {
  ++m_external_count;
  if (m_working)
    m_external_active = true;
}

} // namespace s_core::s_devices
