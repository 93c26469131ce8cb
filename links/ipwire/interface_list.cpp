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
    if ((i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr ||
        i->ifa_broadaddr->sa_family != AF_INET)
      continue;
    texts.push_back(dotted_text(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr));
  }
  return texts;
}

std::vector<std::wstring> host_broadcast_texts() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0)
    return {};
  auto texts = broadcast_texts(list);
  ::freeifaddrs(list);
  return texts;
}

} // namespace s_core::s_io
