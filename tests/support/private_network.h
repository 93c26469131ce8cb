#pragma once
#include <net/if.h>

#include <cstdint>
#include <cstdio>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace s_core::s_test {

// Whether this process runs where loopback is the only network interface: the
// private namespace of tools/netns-run. Tests that multicast or broadcast
// check it first, so that running one by hand can never reach a real network.
inline bool inside_private_network() {
  struct if_nameindex* names = ::if_nameindex();
  if (!names)
    return false;
  bool only_loopback = true;
  for (const struct if_nameindex* i = names; i->if_index != 0; ++i)
    only_loopback = only_loopback && std::string(i->if_name) == "lo";
  ::if_freenameindex(names);
  return only_loopback;
}

// A TCP socket of this thread's network namespace toward a port, from its
// /proc/net/tcp: its peer's address, and its state in the kernel's codes
// (1 established, 2 connecting), and the bytes it has sent that its peer
// has not acknowledged yet.
struct s_tcp_socket {
  std::string peer;
  int state = 0;
  unsigned long unacknowledged = 0;
};
inline std::vector<s_tcp_socket> tcp_sockets_toward(uint16_t remote_port) {
  std::ifstream table("/proc/thread-self/net/tcp");
  std::vector<s_tcp_socket> sockets;
  std::string line;
  std::getline(table, line); // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    fields >> slot >> local >> remote >> state >> queues;
    const size_t colon = remote.find(':');
    if (colon != 8 || std::stoul(remote.substr(colon + 1), nullptr, 16) != remote_port)
      continue;
    // The address as the kernel holds it, its first byte lowest.
    const unsigned long address = std::stoul(remote.substr(0, colon), nullptr, 16);
    sockets.push_back({std::to_string(address & 0xFF) + "." + std::to_string(address >> 8 & 0xFF) + "." +
                           std::to_string(address >> 16 & 0xFF) + "." + std::to_string(address >> 24 & 0xFF),
                       std::stoi(state, nullptr, 16),
                       std::stoul(queues.substr(0, queues.find(':')), nullptr, 16)});
  }
  return sockets;
}

// Whether every datagram that reached this thread's network namespace's
// sockets bound to `port` has been taken from their queues (its
// /proc/net/udp), but for the socket `except_inode` (the caller's own, say).
inline bool udp_port_drained(uint16_t port, unsigned long except_inode = 0) {
  std::ifstream table("/proc/thread-self/net/udp");
  if (!table)
    return false;
  char local_port[8];
  std::snprintf(local_port, sizeof local_port, ":%04X", unsigned(port));
  std::string line;
  std::getline(table, line); // the heading
  while (std::getline(table, line)) {
    // sl local remote st tx_queue:rx_queue tr:when retransmits uid timeout inode ...
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
    unsigned long inode = 0;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    const size_t colon = queues.find(':');
    if (local.size() > 5 && local.compare(local.size() - 5, 5, local_port) == 0 && inode != except_inode &&
        colon != std::string::npos && std::stoul(queues.substr(colon + 1), nullptr, 16) != 0)
      return false;
  }
  return true;
}

} // namespace s_core::s_test
