#pragma once
#include <atomic>
#include <cstdint>

#include "shared/export.h"

namespace s_core::s_gui {

// Whether a channel's echo lines still come at their pace: a depth found in
// them is not current once a few of the channel's ping periods (as its
// lines' stamps space them) passed without a line, and never before a
// whole tick of the display passed without one. The writer thread notes
// each line; the UI thread counts the quiet in its ticks.
//
// Threads: note_line on the thread that writes echo lines, the rest on the
// UI thread; they share only two atomics.
class KVR_EXPORT s_line_pace {
public:
  static constexpr unsigned periods = 3;
  static constexpr unsigned least_quiet_ms = 1000;
  // Gaps longer than this are no ping period (a channel not pinged, a jump
  // in a recording): they leave the period as it was.
  static constexpr uint64_t longest_period = 1000; // hundredths of a second

  // A line's packet stamp (hundredths of a second). Writer thread.
  void note_line(uint64_t stamp);

  // A tick of `elapsed_ms`: true while the lines have stayed away for the
  // quiet that makes a depth not current (and until a tick sees lines again).
  bool tick(unsigned elapsed_ms);
  // Whether a line came since the last tick.
  bool lines_since_tick() const { return m_lines.load(std::memory_order_relaxed) != m_seen; }
  // The ping period as the lines space it, in milliseconds (0 before two came).
  unsigned period_ms() const { return m_period_ms.load(std::memory_order_relaxed); }

private:
  std::atomic<uint32_t> m_lines{0};
  std::atomic<unsigned> m_period_ms{0};
  // Writer thread.
  uint64_t m_last_stamp = 0;
  bool m_stamped = false;
  // UI thread.
  uint32_t m_seen = 0;
  unsigned m_quiet_ms = 0;
};

} // namespace s_core::s_gui
