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
class s_shared_ring {
public:
  // Creates or opens the three objects and empties the ring. false with
  // error() set to the system error number of the object that failed.
  bool attach(const std::string& map_name);
  void detach();
  int error() const { return m_error; }

  // The ring operations (see s_vport_ring), each under the mutex. A put sets
  // the event afterwards.
  bool put_message(const char* text, size_t n);
  size_t get_message(uint8_t* buffer, size_t size);

private:
  s_shm_block m_map;
  s_shm_mutex m_mutex;
  s_shm_event m_event;
  int m_error = 0;
};

} // namespace s_core::s_io
