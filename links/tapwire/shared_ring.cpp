/*
 * Binds one shared ring to its mutex and event so that every ring access happens under the mutex
 * with a wait of at most lock_limit_ms. attach opens mapping, mutex and event in that order and
 * clears the ring under the lock, detaching everything on any failure. locked() tracks runs of
 * failed locks so that only the turn between failing and working is logged.
 */
#include "links/tapwire/shared_ring.h"

#include "links/tapwire/vport_ring.h"
#include "platform/utf16.h"
#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;

bool s_shared_ring::attach(const std::string& map_name) {
  detach();
  m_name = map_name;
  // Cleared so that the first lock failure after a new attach is logged.
  m_lock_failing = false;
  if (!m_map.open(map_name, vport_block_size))
    m_error = m_map.error();
  else if (!m_mutex.open("mutex" + map_name))
    m_error = m_mutex.error();
  else if (!m_event.open(map_name + "_Event"))
    m_error = m_event.error();
  else {
    const s_shm_lock lock(m_mutex, lock_limit_ms);
    if (locked(lock)) {
      s_vport_ring(m_map.data()).clear();
      m_error = 0;
      return true;
    }
    m_error = lock.error();
  }
  detach();
  return false;
}

void s_shared_ring::detach() {
  m_event.close();
  m_mutex.close();
  m_map.close();
}

bool s_shared_ring::locked(const s_shm_lock& lock) {
  // The same outcome as last time logs nothing: failing three times in a row logs only the first.
  if (lock.locked() != m_lock_failing)
    return lock.locked();
  m_lock_failing = !lock.locked();
  const std::wstring name = s_platform::from_utf8(m_name);
  if (m_lock_failing)
    log_f(L"Virtual port ring '%s': its mutex cannot be taken, err:'%d'", L"", 0, ERROR, name.c_str(),
          lock.error());
  else
    log_f(L"Virtual port ring '%s': its mutex can be taken again", L"", 0, INFO, name.c_str());
  return lock.locked();
}

bool s_shared_ring::put_message(const char* text, size_t n) {
  if (!m_map.data())
    return false;
  {
    const s_shm_lock lock(m_mutex, lock_limit_ms);
    if (!locked(lock) || !s_vport_ring(m_map.data()).put_message(text, n))
      return false;
  }
  // The event is set after the lock's scope ends, so the woken program does not find the mutex
  // still held.
  m_event.set();
  return true;
}

size_t s_shared_ring::get_message(uint8_t* buffer, size_t size) {
  if (!m_map.data())
    return 0;
  const s_shm_lock lock(m_mutex, lock_limit_ms);
  // A lock that cannot be taken reads as an empty ring.
  return locked(lock) ? s_vport_ring(m_map.data()).get_message(buffer, size) : 0;
}

} // namespace s_core::s_io
