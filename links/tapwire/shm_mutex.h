#pragma once
#include <string>

#include "links/tapwire/shm_block.h"

namespace s_core::s_io {

// A named mutex two programs share: a robust, process-shared pthread mutex in
// a shared-memory object of its own. A holder that dies leaves it to the next
// taker instead of locking everybody out for good.
//
// Object layout (native, both sides are this code): a 32-bit state word
// (0 fresh, 1 being set up, 2 ready) followed by the pthread_mutex_t.
class s_shm_mutex {
public:
  bool open(const std::string& name);
  void close() { m_block.close(); }
  int error() const { return m_error; }

  // Waits without limit. After a holder died the mutex is made consistent and
  // taken; the data it guards may be half-written, so callers check it.
  // false only when the mutex cannot be taken at all.
  bool lock();
  void unlock();

private:
  s_shm_block m_block;
  int m_error = 0;
};

class s_shm_lock {
public:
  explicit s_shm_lock(s_shm_mutex& mutex) : m_mutex(mutex), m_locked(mutex.lock()) {}
  ~s_shm_lock() {
    if (m_locked)
      m_mutex.unlock();
  }
  s_shm_lock(const s_shm_lock&) = delete;
  s_shm_lock& operator=(const s_shm_lock&) = delete;
  bool locked() const { return m_locked; }

private:
  s_shm_mutex& m_mutex;
  bool m_locked;
};

} // namespace s_core::s_io
