#pragma once
#include <string>
#include <vector>

// The LAN the simulator's searchable transceivers sit on: an interface made
// inside a private network namespace, never one of the machine's own, so
// that their answers to broadcast searches reach nothing real.
namespace s_core::s_sim {

struct s_private_lan {
  std::string interface;
  std::vector<std::string> addresses; // its IPv4 addresses, dotted, in the system's order
  std::string broadcast;              // the broadcast address searches go to
  std::string network;                // dotted, with prefix bits
  unsigned prefix = 0;
};

// What the namespace and the interface are, as the checks below read them.
struct s_lan_facts {
  bool in_netns_flag = false;     // KVR_IN_NETNS is 1, as tools/netns-run sets it
  bool machine_namespace = false; // the same network namespace as PID 1's (when that can be read)
  bool found = false;             // the interface exists here
  std::string kind;               // its link kind ("veth", "dummy", ...; empty for hardware)
  bool peer_elsewhere = false;    // a veth whose other end lies in another namespace
};

// Why the interface may not carry the simulator's LAN; empty when it may: the
// process runs in a private network namespace (the runner's flag set, not the
// machine's own), and the interface is a dummy one or a veth pair whose both
// ends lie in it.
std::string refusal(const std::string& interface, const s_lan_facts& facts);

// The facts of this process and the named interface.
s_lan_facts lan_facts(const std::string& interface);

// Checks the interface (refusal above) and reads its addresses; false with
// the reason when it may not be used or has no IPv4 address with a broadcast
// address.
bool open_private_lan(const std::string& interface, s_private_lan& lan, std::string& error);

} // namespace s_core::s_sim
