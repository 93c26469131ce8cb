#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace s_core::s_platform {

// A worker thread stopped by an event. The event is an eventfd, so a worker
// blocked in poll() on its socket wakes at once when it also polls stop_fd().
class s_stoppable_thread {
public:
  s_stoppable_thread();
  ~s_stoppable_thread();
  s_stoppable_thread(const s_stoppable_thread&) = delete;
  s_stoppable_thread& operator=(const s_stoppable_thread&) = delete;

  // Starts the worker; false when one is already running.
  bool start(std::function<void(s_stoppable_thread&)> body);

  // Sets the stop event and waits up to timeout_ms for the worker to end.
  // Returns false when it did not end in time; the worker is then still
  // running and the destructor waits for it.
  bool stop(unsigned timeout_ms);

  bool running() const { return m_thread.joinable(); }

  // For the worker: the event as a pollable descriptor, a test, and a wait
  // that returns true as soon as the event is set.
  int stop_fd() const { return m_event_fd; }
  bool stop_requested() const { return m_stop.load(std::memory_order_acquire); }
  bool wait_stop(unsigned timeout_ms) const;

private:
  void signal();
  void clear_event();

  int m_event_fd = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_done_cv;
  bool m_done = true;
};

}  // namespace s_core::s_platform
