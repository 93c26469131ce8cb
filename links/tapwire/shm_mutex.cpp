#include "links/tapwire/shm_mutex.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace s_core::s_io {
namespace {

struct s_mutex_object {
  std::atomic<uint32_t> state;
  pthread_mutex_t mutex;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the state word is shared between processes");

enum : uint32_t { fresh = 0, setting_up = 1, ready = 2 };

bool init_mutex(pthread_mutex_t* m) {
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0)
    return false;
  const bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
                  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
                  pthread_mutex_init(m, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
  return ok;
}

s_mutex_object* object_of(const s_shm_block& block) {
  return reinterpret_cast<s_mutex_object*>(block.data());
}

} // namespace

bool s_shm_mutex::open(const std::string& name) {
  if (!m_block.open(name, sizeof(s_mutex_object))) {
    m_error = m_block.error();
    return false;
  }
  s_mutex_object* obj = object_of(m_block);
  uint32_t expected = fresh;
  if (obj->state.compare_exchange_strong(expected, setting_up)) {
    const bool ok = init_mutex(&obj->mutex);
    obj->state.store(ok ? ready : fresh);
    if (!ok) {
      m_error = EINVAL;
      m_block.close();
      return false;
    }
  } else {
    // Setting up takes microseconds; a setter still busy after a second died
    // half-way, and the mutex is set up afresh.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (obj->state.load() != ready && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (obj->state.load() != ready) {
      init_mutex(&obj->mutex);
      obj->state.store(ready);
    }
  }
  m_error = 0;
  return true;
}

int s_shm_mutex::lock(unsigned limit_ms) {
  if (!m_block.data())
    return EINVAL;
  pthread_mutex_t* m = &object_of(m_block)->mutex;
  // Tried at a short pace rather than waited for with a deadline: the wait
  // stays on the monotonic clock, and the holders of a ring keep it for
  // microseconds, so a retry costs at most a millisecond.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  int r;
  while ((r = pthread_mutex_trylock(m)) == EBUSY && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (r == EBUSY)
    return ETIMEDOUT;
  if (r == EOWNERDEAD) {
    if (pthread_mutex_consistent(m) == 0)
      return 0;
    pthread_mutex_unlock(m);
    return ENOTRECOVERABLE;
  }
  return r;
}

void s_shm_mutex::unlock() {
  pthread_mutex_unlock(&object_of(m_block)->mutex);
}

} // namespace s_core::s_io
