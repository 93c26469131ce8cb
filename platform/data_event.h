#pragma once
#include "platform/stoppable_thread.h"

namespace s_core::s_platform {

// A manual-reset event that a worker waits on beside its stop event: set by
// producers, reset by the worker, and set until then however often it is set.
class s_data_event {
public:
  s_data_event();
  ~s_data_event();
  s_data_event(const s_data_event&) = delete;
  s_data_event& operator=(const s_data_event&) = delete;

  void set();
  void reset();

  // For the worker of `thread`: waits until the event is set (true) or the
  // thread is asked to stop (false).
  bool wait(const s_stoppable_thread& thread) const;

private:
  int m_fd = -1;
};

} // namespace s_core::s_platform
