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

  // Waits at most `limit_ms`: another program may hold the mutex for good.
  // After a holder died the mutex is made consistent and taken; the data it
  // guards may be half-written, so callers check it. 0 when taken, else the
  // system error number (ETIMEDOUT; EINVAL or ENOTRECOVERABLE for a mutex
  // that is garbage or was left broken).
  int lock(unsigned limit_ms);
  void unlock();

private:
  s_shm_block m_block;
  int m_error = 0;
};

class s_shm_lock {
public:
  s_shm_lock(s_shm_mutex& mutex, unsigned limit_ms) : m_mutex(mutex), m_error(mutex.lock(limit_ms)) {}
  ~s_shm_lock() {
    if (m_error == 0)
      m_mutex.unlock();
  }
  s_shm_lock(const s_shm_lock&) = delete;
  s_shm_lock& operator=(const s_shm_lock&) = delete;
  bool locked() const { return m_error == 0; }
  int error() const { return m_error; }

private:
  s_shm_mutex& m_mutex;
  const int m_error;
};

} // namespace s_core::s_io
