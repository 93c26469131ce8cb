/*
 * Runs a work callback on its own thread about once per period, passing the milliseconds since the
 * previous pass. The next wait is shortened by however long the work took. The clock can be
 * injected, and the destructor stops the thread.
 */
#include "viewshell/app/s_housekeeping.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace s_core::s_app {

namespace {

int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

s_housekeeping::s_housekeeping(work_fn work, unsigned period_ms, clock_fn clock)
    : m_work(std::move(work)), m_period_ms(period_ms),
      m_clock(clock ? std::move(clock) : clock_fn(steady_ms)) {}

s_housekeeping::~s_housekeeping() {
  stop();
}

bool s_housekeeping::start() {
  return m_thread.start("housekeeping", [this](s_platform::s_stoppable_thread& thread) { loop(thread); });
}

// Retries until the thread has actually stopped.
void s_housekeeping::stop() {
  // No time limit: a pass in progress is waited for.
  while (!m_thread.stop(std::numeric_limits<unsigned>::max())) {
  }
}

// With a period of 1000, work taking 300 waits 700, work taking 1200 waits 0, and 0 or less waits
// the full period.
unsigned s_housekeeping::next_wait_ms(unsigned period_ms, int64_t work_ms) {
  if (work_ms <= 0)
    return period_ms;
  return work_ms >= int64_t(period_ms) ? 0u : unsigned(int64_t(period_ms) - work_ms);
}

void s_housekeeping::loop(s_platform::s_stoppable_thread& thread) {
  unsigned wait = m_period_ms;
  int64_t last = m_clock(); // the first pass comes a period after it
  while (!thread.wait_stop(wait)) {
    const int64_t begin = m_clock();
    // A clock going backwards gives 0, never a negative interval.
    const int64_t since = begin > last ? begin - last : 0;
    last = begin;
    m_work(unsigned(std::min<int64_t>(since, std::numeric_limits<unsigned>::max())));
    wait = next_wait_ms(m_period_ms, m_clock() - begin);
  }
}

} // namespace s_core::s_app
