/*
 * Wraps a Linux eventfd as a manual-reset event: set adds one to its counter, reset reads the
 * whole counter back to zero, and wait polls it beside the thread's stop descriptor. A stop
 * request therefore wakes a waiting worker even when no data was set.
 */
#include "platform/data_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace s_core::s_platform {

s_data_event::s_data_event() {
  // Non-blocking, so reset on an event that is not set returns at once instead of blocking the
  // worker.
  m_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

s_data_event::~s_data_event() {
  if (m_fd >= 0)
    ::close(m_fd);
}

void s_data_event::set() {
  const uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(m_fd, &one, sizeof one);
}

void s_data_event::reset() {
  uint64_t v;
  [[maybe_unused]] auto n = ::read(m_fd, &v, sizeof v); // takes the whole count
}

bool s_data_event::wait(const s_stoppable_thread& thread) const {
  pollfd p[2] = {{thread.stop_fd(), POLLIN, 0}, {m_fd, POLLIN, 0}};
  while (!thread.stop_requested()) {
    const int r = ::poll(p, 2, -1);
    if (r < 0 && errno != EINTR)
      return false;
    // A stop request seen together with data wins, so wait returns false and the worker exits
    // rather than handling one more batch.
    if (r > 0 && (p[1].revents & POLLIN) && !thread.stop_requested())
      return true;
  }
  return false;
}

} // namespace s_core::s_platform
