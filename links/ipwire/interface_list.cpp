/*
 * Reads IPv4 entries from a getifaddrs list. broadcast_texts gives the dotted broadcast address of
 * each non-loopback interface that broadcasts. ipv4_networks gives each address with its netmask
 * and a primary flag. The host_ functions apply either one to the running machine's list through
 * of_host, which frees the list after reading it.
 */
#include "links/ipwire/interface_list.h"

#include <net/if.h>
#include <netinet/in.h>

#include "links/ipwire/lan_address.h"

namespace s_core::s_io {

std::vector<std::wstring> broadcast_texts(const ifaddrs* list) {
  std::vector<std::wstring> texts;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
      continue;
    // Loopback interfaces, interfaces without broadcast, and entries whose broadcast address is
    // missing or not IPv4 are skipped.
    if ((i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr ||
        i->ifa_broadaddr->sa_family != AF_INET)
      continue;
    texts.push_back(dotted_text(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr));
  }
  return texts;
}

namespace {

// What `read` makes of the running host's interface list (nothing when the
// list cannot be read).
template <class T> T of_host(T (*read)(const ifaddrs*)) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0)
    return {};
  // The result is built before freeifaddrs, because the entries point into the list.
  T found = read(list);
  ::freeifaddrs(list);
  return found;
}

} // namespace

std::vector<std::wstring> host_broadcast_texts() {
  return of_host(broadcast_texts);
}

std::vector<s_ipv4_network> ipv4_networks(const ifaddrs* list) {
  std::vector<s_ipv4_network> networks;
  std::vector<std::string> interfaces; // of each network, by index
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
      continue;
    s_ipv4_network network;
    network.address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
    if (i->ifa_netmask && i->ifa_netmask->sa_family == AF_INET)
      network.netmask = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
    const std::string name = i->ifa_name ? i->ifa_name : "";
    for (size_t k = 0; k < networks.size() && network.primary; ++k)
      if (interfaces[k] == name && networks[k].netmask == network.netmask &&
          (networks[k].address & network.netmask) == (network.address & network.netmask))
        network.primary = false;
    networks.push_back(network);
    interfaces.push_back(name);
  }
  return networks;
}

std::vector<s_ipv4_network> host_ipv4_networks() {
  return of_host(ipv4_networks);
}

} // namespace s_core::s_io
