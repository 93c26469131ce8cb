#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config_records.h"

namespace s_core::s_devices {

// Who may send frames on a link that names the sender of each delivery (the
// LAN link gives its IPv4 address): the sender the link is set to take (its
// port field) and the address the device's frames go to (its "dst"
// parameter), when that is one host's address. A delivery without a sender
// (0: mailslot, serial and virtual-port links) is the peer's by construction.
class s_link_peer {
public:
  s_link_peer() = default;
  // A "dst" that is a broadcast address of one of the host's interfaces
  // names nobody either.
  explicit s_link_peer(const s_link_entry& entry);
  // The same, with the host's broadcast addresses as dotted text.
  s_link_peer(const s_link_entry& entry, const std::vector<std::wstring>& host_broadcasts);

  bool accepts(uint32_t source) const { return source == 0 || source == m_filter || source == m_destination; }
  // False when a link that names its senders passes nothing to the device.
  bool names_a_sender() const { return m_filter != 0 || m_destination != 0; }

  // A source value as dotted text, for log lines.
  static std::wstring sender_text(uint32_t source);

private:
  // Source values: the address's first octet in the lowest byte; 0 for none.
  uint32_t m_filter = 0;
  uint32_t m_destination = 0;
};

} // namespace s_core::s_devices
