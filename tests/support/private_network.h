#pragma once
#include <net/if.h>

#include <string>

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

} // namespace s_core::s_test
