/*
 * Attaches the two rings of one channel: the one this side reads and the one it writes. The names
 * are chosen with `mine` and its opposite, so side 1 reads the ring side 0 writes; any failure
 * keeps the error and detaches both rings.
 */
#include "links/tapwire/s_vport.h"

#include <cerrno>

#include "links/tapwire/vport_names.h"

namespace s_core::s_io {

bool s_vport::attach(int channel, int side, const std::string& prefix) {
  detach();
  if (channel < 1 || channel > 9) {
    m_error = EINVAL;
    return false;
  }
  const bool mine = side == 0;
  if (!m_read.attach(prefix + vport_map_name(mine, channel)))
    m_error = m_read.error();
  else if (!m_write.attach(prefix + vport_map_name(!mine, channel)))
    m_error = m_write.error();
  else
    return true;
  detach();
  return false;
}

void s_vport::detach() {
  m_read.detach();
  m_write.detach();
}

} // namespace s_core::s_io
