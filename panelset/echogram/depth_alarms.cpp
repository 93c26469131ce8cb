/*
 * Turns each new depth or trawl distance into at most two banner steps by comparing it with the
 * last nonzero value seen; a crossing arms a band that must be left before the same limit can fire
 * again.
 */
#include "panelset/echogram/depth_alarms.h"

namespace s_core::s_gui {

namespace {

uint32_t band_of(uint32_t limit) {
  return limit > 10 ? 5 : 1;
}

// Outside limit +- band (the band taken as unsigned arithmetic does).
bool outside_band(double depth, uint32_t limit, uint32_t band) {
  return depth < double(uint32_t(limit - band)) || depth > double(limit) + double(band);
}

} // namespace

s_alarm_steps s_depth_alarm_check::check(double depth) {
  s_alarm_steps steps;
  if (depth == 0)
    return steps;
  const double a = m_alarm;
  if (m_previous == 0) {
    m_previous = depth;
  } else if (m_alarm != 0) {
    if (m_band != 0) {
      if (outside_band(depth, m_alarm, m_band))
        m_band = 0;
    } else {
      // Example: alarm 20, previous 18 and depth 21 raise depth more and arm a band of 5, so
      // nothing fires again until the bottom goes below 15 or above 25.
      if (m_previous < a && a <= depth)
        steps.raise(depth_more);
      else if (depth <= a && a < m_previous)
        steps.raise(depth_less);
      if (steps.count)
        m_band = band_of(m_alarm);
    }
    m_previous = depth;
  }
  // This also runs on the very first depth, since m_previous was just set there, and it raises or
  // clears on every such call.
  if (m_danger != 0 && m_previous != 0) {
    if (double(m_danger) > depth)
      steps.raise(danger);
    else
      steps.clear(danger);
  }
  return steps;
}

void s_trawl_limit_check::check_limit(s_limit& limit, double previous, double distance, int id,
                                      s_alarm_steps& steps) {
  if (limit.limit == 0)
    return;
  // Unlike the sounder check, leaving the band and a new crossing can both happen in the same
  // call.
  if (limit.band != 0 && outside_band(distance, limit.limit, limit.band))
    limit.band = 0;
  const double u = limit.limit;
  if (limit.band == 0 && ((previous < u && u <= distance) || (distance <= u && u < previous))) {
    steps.raise(id);
    limit.band = band_of(limit.limit);
  }
}

s_alarm_steps s_trawl_limit_check::check(double distance) {
  s_alarm_steps steps;
  if (distance == 0)
    return steps;
  if (m_previous == 0) {
    m_previous = distance;
    return steps;
  }
  check_limit(m_upper, m_previous, distance, upper_alarm, steps);
  check_limit(m_lower, m_previous, distance, lower_alarm, steps);
  m_previous = distance;
  return steps;
}

} // namespace s_core::s_gui
