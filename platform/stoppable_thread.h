#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace s_core::s_platform {

// A worker thread stopped by an event. The event is an eventfd, so a worker
// blocked in poll() on its socket wakes at once when it also polls stop_fd().
//
// The worker may stop its own thread, even from code that then destroys the
// object: stop() sees that it runs on the worker, sets the event and lets the
// thread go without waiting for itself. The end of a run is signalled through
// state the run shares with the object, so the thread touches nothing of the
// object once its body has returned.
//
// Lock order: m_thread_lock, then a run's m_done lock; the worker takes only
// the latter.
class s_stoppable_thread {
public:
  s_stoppable_thread();
  ~s_stoppable_thread();
  s_stoppable_thread(const s_stoppable_thread&) = delete;
  s_stoppable_thread& operator=(const s_stoppable_thread&) = delete;

  // Starts the worker, named `name` (thread_name.h) before its body runs;
  // false while an earlier one has not ended.
  bool start(const char* name, std::function<void(s_stoppable_thread&)> body);

  // Sets the stop event and waits up to timeout_ms for the worker to end.
  // Returns false when it did not end in time; the worker is then still
  // running and the destructor waits for it. Called by the worker itself it
  // only sets the event and returns true: the body ends when it returns.
  bool stop(unsigned timeout_ms);

  // True from start until the worker has ended and was waited for.
  bool running() const;

  // For the worker: the event as a pollable descriptor, a test, and a wait
  // that returns true as soon as the event is set.
  int stop_fd() const { return m_event_fd; }
  bool stop_requested() const { return m_stop.load(std::memory_order_acquire); }
  bool wait_stop(unsigned timeout_ms) const;

private:
  // What a run and the object share: the worker's end, signalled after the
  // body has returned.
  struct s_run {
    std::mutex lock; // guards done
    std::condition_variable done_cv;
    bool done = false;
  };

  static bool ended(s_run& run);
  // Waits for the current run's end, at most timeout_ms (forever when
  // `forever`); true when it ended. Joins a thread that ended.
  bool wait_end(unsigned timeout_ms, bool forever);
  void signal();
  void clear_event();

  int m_event_fd = -1;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_thread_lock; // guards m_thread, m_worker and m_run
  std::thread m_thread;             // empty once joined or let go
  std::thread::id m_worker;         // the current run's thread
  std::shared_ptr<s_run> m_run;     // null before the first start
};

} // namespace s_core::s_platform
