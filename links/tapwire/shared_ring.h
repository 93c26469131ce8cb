#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "links/tapwire/shm_block.h"
#include "links/tapwire/shm_event.h"
#include "links/tapwire/shm_mutex.h"

namespace s_core::s_io {

// One ring as both programs see it: its mapping, the mutex named "mutex" plus
// the mapping's name, and the event named the mapping's name plus "_Event".
//
// The ring is touched only under its mutex, which is waited for at most
// lock_limit_ms: the other program may hold it for good, or leave garbage in
// its place. An operation that cannot take it fails; the first failure of a
// run is logged, and so is the first success after it.
class s_shared_ring {
public:
  static constexpr unsigned lock_limit_ms = 500;

  // Creates or opens the three objects and empties the ring. false with
  // error() set to the system error number of the object that failed, or of
  // the mutex that could not be taken.
  bool attach(const std::string& map_name);
  void detach();
  int error() const { return m_error; }

  // The ring operations (see s_vport_ring), each under the mutex. A put sets
  // the event afterwards. Both fail (false, 0) when the mutex cannot be taken.
  bool put_message(const char* text, size_t n);
  size_t get_message(uint8_t* buffer, size_t size);

private:
  bool locked(const s_shm_lock& lock);

  std::string m_name;
  s_shm_block m_map;
  s_shm_mutex m_mutex;
  s_shm_event m_event;
  int m_error = 0;
  bool m_lock_failing = false; // the mutex could not be taken the last time
};

} // namespace s_core::s_io
