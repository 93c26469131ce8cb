#pragma once
#include <cstdint>

#include "shared/config_records.h"

namespace s_core::s_devices::s_kosval {

// Who may send frames on a link that names the sender of each delivery (the
// LAN link gives its IPv4 address): the sender the link is set to take (its
// port field) and the address the device's frames go to (its "dst"
// parameter). A delivery without a sender (0: mailslot, serial and
// virtual-port links) is the peer's by construction.
class s_link_peer {
public:
  s_link_peer() = default;
  explicit s_link_peer(const s_link_entry& entry);

  bool accepts(uint32_t source) const { return source == 0 || source == m_filter || source == m_destination; }

private:
  // Source values: the address's first octet in the lowest byte; 0 for none.
  uint32_t m_filter = 0;
  uint32_t m_destination = 0;
};

} // namespace s_core::s_devices::s_kosval
