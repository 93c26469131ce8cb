/*
 * Turns a frame rate into a period; due compares the time given with the last drawn frame plus
 * that period.
 */
#include "viewshell/app/echo_frame_pace.h"

#include <algorithm>

namespace s_core::s_app {

void s_echo_frame_pace::set_rate(int frames_per_second) {
  m_rate = std::max(frames_per_second, 0);
  // At 5 frames a second the period is 200 ms, and a rate of 0 leaves a zero period, which due
  // answers with true.
  m_period = m_rate > 0 ? std::chrono::duration_cast<t_clock::duration>(std::chrono::seconds(1)) / m_rate
                        : t_clock::duration::zero();
}

bool s_echo_frame_pace::due(t_clock::time_point now, std::chrono::milliseconds* wait) const {
  if (!m_any || m_period == t_clock::duration::zero())
    return true;
  const t_clock::time_point at = m_last + m_period;
  if (now >= at)
    return true;
  if (wait)
    *wait = std::max(std::chrono::ceil<std::chrono::milliseconds>(at - now), std::chrono::milliseconds(1));
  return false;
}

void s_echo_frame_pace::drawn(t_clock::time_point now) {
  m_last = now;
  m_any = true;
}

} // namespace s_core::s_app
