#include "links/tapwire/shared_ring.h"

#include "links/tapwire/vport_ring.h"

namespace s_core::s_io {

bool s_shared_ring::attach(const std::string& map_name) {
  detach();
  if (!m_map.open(map_name, vport_block_size))
    m_error = m_map.error();
  else if (!m_mutex.open("mutex" + map_name))
    m_error = m_mutex.error();
  else if (!m_event.open(map_name + "_Event"))
    m_error = m_event.error();
  else {
    s_shm_lock lock(m_mutex);
    s_vport_ring(m_map.data()).clear();
    m_error = 0;
    return true;
  }
  detach();
  return false;
}

void s_shared_ring::detach() {
  m_event.close();
  m_mutex.close();
  m_map.close();
}

bool s_shared_ring::put_message(const char* text, size_t n) {
  if (!m_map.data())
    return false;
  {
    s_shm_lock lock(m_mutex);
    if (!lock.locked() || !s_vport_ring(m_map.data()).put_message(text, n))
      return false;
  }
  m_event.set();
  return true;
}

size_t s_shared_ring::get_message(uint8_t* buffer, size_t size) {
  if (!m_map.data())
    return 0;
  s_shm_lock lock(m_mutex);
  return lock.locked() ? s_vport_ring(m_map.data()).get_message(buffer, size) : 0;
}

} // namespace s_core::s_io
