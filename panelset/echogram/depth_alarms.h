#pragma once
#include <cstdint>

#include "shared/export.h"

namespace s_core::s_gui {

// What one depth check asks of the alarm banner, in order.
struct s_alarm_steps {
  struct s_step {
    int id = 0;
    bool raise = false; // false: clear
  };
  s_step steps[2];
  int count = 0;

  void raise(int id) { steps[count++] = {id, true}; }
  void clear(int id) { steps[count++] = {id, false}; }
};

// The sounder's bottom alarms, apart from the banner. The depth alarm A
// raises "depth more" (0) when the bottom sinks through A and "depth less"
// (1) when it rises through it, once per crossing: after an alarm the
// bottom has to leave the band A +- 5 m (+- 1 m for A up to 10 m) before
// another crossing counts. The danger depth raises its alarm (2) while the
// bottom is shallower and clears it otherwise. The first depth is only
// remembered. A lost bottom (depth 0) is no depth at all: nothing is
// checked, and the last depth and band stay as they were, so the bottom
// found again is compared with the last one seen.
//
// No lock: the frequency panel calls it under its own.
class KVR_EXPORT s_depth_alarm_check {
public:
  static constexpr int depth_more = 0, depth_less = 1, danger = 2;

  // Metres, 0 = off (taken as unsigned numbers).
  void set_alarm_depth(int depth) { m_alarm = uint32_t(depth); }
  void set_danger_depth(int depth) { m_danger = uint32_t(depth); }
  uint32_t alarm_depth() const { return m_alarm; }

  s_alarm_steps check(double depth);
  double previous() const { return m_previous; }

private:
  uint32_t m_alarm = 0;
  uint32_t m_danger = 0;
  uint32_t m_band = 0; // H: 0 until an alarm was raised
  double m_previous = 0;
};

// The trawl's limits on the distance from the trawl down to the bottom: the
// upper limit U raises its alarm (3), the lower limit L its own (4), when
// the distance crosses the limit either way, once per crossing, with the
// same bands as the sounder's depth alarm. The first distance is only
// remembered; a lost bottom (0) checks nothing and keeps the last distance.
//
// No lock: the frequency panel calls it under its own.
class KVR_EXPORT s_trawl_limit_check {
public:
  static constexpr int upper_alarm = 3, lower_alarm = 4;

  // Metres, 0 = off (taken as unsigned numbers).
  void set_limits(int upper, int lower) {
    m_upper.limit = uint32_t(upper);
    m_lower.limit = uint32_t(lower);
  }

  s_alarm_steps check(double distance);
  double previous() const { return m_previous; }

private:
  struct s_limit {
    uint32_t limit = 0;
    uint32_t band = 0;
  };

  static void check_limit(s_limit& limit, double previous, double distance, int id, s_alarm_steps& steps);

  s_limit m_upper, m_lower;
  double m_previous = 0;
};

} // namespace s_core::s_gui
