#pragma once
#include <semaphore.h>

#include <string>

namespace s_core::s_io {

// A named event that tells the other program a ring has news: a POSIX named
// semaphore (mode 0600) standing for a manual-reset event, 1 when set.
class s_shm_event {
public:
  s_shm_event() = default;
  ~s_shm_event() { close(); }
  s_shm_event(const s_shm_event&) = delete;
  s_shm_event& operator=(const s_shm_event&) = delete;

  // Creates the event unset, or opens the existing one as it is.
  bool open(const std::string& name);
  void close();
  int error() const { return m_error; }

  // Sets the event; setting a set event leaves it set.
  void set();

private:
  sem_t* m_sem = SEM_FAILED;
  int m_error = 0;
};

} // namespace s_core::s_io
