#include "platform/stoppable_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/thread_name.h"

namespace s_core::s_platform {

s_stoppable_thread::s_stoppable_thread() {
  m_event_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

s_stoppable_thread::~s_stoppable_thread() {
  // A worker that did not end in time still uses this object: wait for it.
  if (!stop(3000))
    wait_end(0, true);
  if (m_event_fd >= 0)
    ::close(m_event_fd);
}

bool s_stoppable_thread::ended(s_run& run) {
  std::lock_guard<std::mutex> lock(run.lock);
  return run.done;
}

bool s_stoppable_thread::start(const char* name, std::function<void(s_stoppable_thread&)> body) {
  std::lock_guard<std::mutex> lock(m_thread_lock);
  if (m_thread.joinable() || (m_run && !ended(*m_run)))
    return false;
  clear_event();
  m_stop.store(false, std::memory_order_release);
  auto run = std::make_shared<s_run>();
  m_run = run;
  // After its body the thread touches only the run's shared state: the
  // object may be gone by then.
  m_thread = std::thread([this, run, name = std::string(name), body = std::move(body)]() mutable {
    name_this_thread(name.c_str());
    body(*this);
    std::lock_guard<std::mutex> done(run->lock);
    run->done = true;
    run->done_cv.notify_all();
  });
  m_worker = m_thread.get_id();
  return true;
}

bool s_stoppable_thread::stop(unsigned timeout_ms) {
  {
    std::lock_guard<std::mutex> lock(m_thread_lock);
    if (!m_run)
      return true;
    m_stop.store(true, std::memory_order_release);
    signal();
    if (m_worker == std::this_thread::get_id() && !ended(*m_run)) {
      // Stopped from its own body, which ends when it returns; nobody will
      // join the thread, and the object may go before the thread does.
      if (m_thread.joinable())
        m_thread.detach();
      return true;
    }
  }
  return wait_end(timeout_ms, false);
}

bool s_stoppable_thread::running() const {
  std::lock_guard<std::mutex> lock(m_thread_lock);
  return m_thread.joinable() || (m_run && !ended(*m_run));
}

bool s_stoppable_thread::wait_end(unsigned timeout_ms, bool forever) {
  std::shared_ptr<s_run> run;
  {
    std::lock_guard<std::mutex> lock(m_thread_lock);
    run = m_run;
  }
  if (!run)
    return true;
  {
    std::unique_lock<std::mutex> lock(run->lock);
    const auto done = [&] { return run->done; };
    if (forever)
      run->done_cv.wait(lock, done);
    else if (!run->done_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), done))
      return false;
  }
  std::thread ended_thread;
  {
    std::lock_guard<std::mutex> lock(m_thread_lock);
    if (m_run == run)
      ended_thread = std::move(m_thread);
  }
  // The body has returned: the join waits only for the thread's last steps.
  if (ended_thread.joinable())
    ended_thread.join();
  return true;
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

} // namespace s_core::s_platform
