#include "platform/stoppable_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace s_core::s_platform {

s_stoppable_thread::s_stoppable_thread() { m_event_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

s_stoppable_thread::~s_stoppable_thread() {
  if (!stop(3000) && m_thread.joinable())
    m_thread.join();
  if (m_event_fd >= 0)
    ::close(m_event_fd);
}

bool s_stoppable_thread::start(std::function<void(s_stoppable_thread&)> body) {
  if (m_thread.joinable())
    return false;
  clear_event();
  m_stop.store(false, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = false;
  }
  m_thread = std::thread([this, body = std::move(body)]() mutable {
    body(*this);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
    m_done_cv.notify_all();
  });
  return true;
}

bool s_stoppable_thread::stop(unsigned timeout_ms) {
  if (!m_thread.joinable())
    return true;
  m_stop.store(true, std::memory_order_release);
  signal();
  bool finished;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    finished = m_done_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_done; });
  }
  if (m_thread.get_id() == std::this_thread::get_id()) {
    // Stopped from its own body: nothing to wait for.
    m_thread.detach();
    return true;
  }
  if (finished)
    m_thread.join();
  // A worker that did not end in time stays joinable: the destructor waits
  // for it, since it still uses this object.
  return finished;
}

bool s_stoppable_thread::wait_stop(unsigned timeout_ms) const {
  if (stop_requested())
    return true;
  pollfd p{m_event_fd, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, int(timeout_ms));
  } while (r < 0 && errno == EINTR);
  return stop_requested();
}

void s_stoppable_thread::signal() {
  const uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(m_event_fd, &one, sizeof one);
}

void s_stoppable_thread::clear_event() {
  uint64_t v;
  while (::read(m_event_fd, &v, sizeof v) > 0) {
  }
}

}  // namespace s_core::s_platform
