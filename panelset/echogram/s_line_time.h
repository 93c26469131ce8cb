#pragma once
#include <cstdint>

#include "shared/export.h"

namespace s_core::s_gui {

// The time of one stream of echo lines, from their packets' stamps
// (hundredths of a second): whether a line's time jumped from the line
// before, back at all or on by more than `pause`. No lock: one thread feeds
// it.
class KVR_EXPORT s_line_time {
public:
  explicit s_line_time(uint64_t pause) : m_pause(pause) {}

  // The next line's stamp; true when its time jumped (never for the first).
  bool jumped(uint64_t stamp);

private:
  const uint64_t m_pause;
  uint64_t m_last = 0;
  bool m_seen = false;
};

} // namespace s_core::s_gui
