#pragma once
#include <cstdint>
#include <functional>

#include "platform/stoppable_thread.h"

namespace s_core::s_app {

// The application's one-second loop: waits a period, runs the work, and
// waits the period less what the work took (not at all when it took longer),
// so the work keeps its rhythm however long one pass takes. Each pass is
// told how long its clock ran since the one before (the period at first): a
// loaded machine runs passes late, and what they time goes by the clock,
// not by their count. The work runs on
// the loop's own thread; stop wakes the wait at once and joins the thread,
// however long a pass still runs. No lock of its own: only its thread runs
// the work.
class s_housekeeping {
public:
  using work_fn = std::function<void(unsigned elapsed_ms)>;
  // Milliseconds of a monotonic clock.
  using clock_fn = std::function<int64_t()>;

  explicit s_housekeeping(work_fn work, unsigned period_ms = 1000, clock_fn clock = nullptr);
  ~s_housekeeping();
  s_housekeeping(const s_housekeeping&) = delete;
  s_housekeeping& operator=(const s_housekeeping&) = delete;

  // False while a loop runs.
  bool start();
  // Ends the loop and joins its thread; nothing when none runs.
  void stop();
  bool running() const { return m_thread.running(); }

  // The wait after a pass that took `work_ms`.
  static unsigned next_wait_ms(unsigned period_ms, int64_t work_ms);

private:
  void loop(s_platform::s_stoppable_thread& thread);

  work_fn m_work;
  unsigned m_period_ms;
  clock_fn m_clock;
  s_platform::s_stoppable_thread m_thread;
};

} // namespace s_core::s_app
