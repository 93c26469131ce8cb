#pragma once
#include <ifaddrs.h>

#include <cstdint>
#include <string>
#include <vector>

namespace s_core::s_io {

// Broadcast addresses of the host's IPv4 interfaces as dotted text, in the
// order the system lists them; loopback and interfaces without a broadcast
// address are left out.
std::vector<std::wstring> broadcast_texts(const ifaddrs* list);

// The same for the running host (empty when the list cannot be read).
std::vector<std::wstring> host_broadcast_texts();

// An IPv4 address of the host and the netmask of its network, both in
// network byte order (the first octet in the first byte). The first address
// of a network on an interface is the interface's own (`primary`); the
// system lists the further addresses an interface takes in that network
// (secondary ones) after it. The simulated LAN (tools/sim-lan) gives its
// transceivers such addresses beside the PC's.
struct s_ipv4_network {
  uint32_t address = 0;
  uint32_t netmask = 0;
  bool primary = true;
};
// Every IPv4 address of the list, loopback included, in the system's order.
std::vector<s_ipv4_network> ipv4_networks(const ifaddrs* list);
// The same for the running host (empty when the list cannot be read).
std::vector<s_ipv4_network> host_ipv4_networks();

} // namespace s_core::s_io
