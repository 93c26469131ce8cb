/*
 * Decides whether an interface may carry the simulator's LAN, then reads its IPv4 setup. lan_facts
 * gathers the runner's environment flag, whether the process shares PID 1's network namespace,
 * and, from one netlink RTM_GETLINK query, the link kind and whether a peer lies in another
 * namespace. refusal turns these facts into the first reason against, in a fixed order.
 * open_private_lan runs both checks and only then walks getifaddrs for the addresses.
 */
#include "tools/sim/private_lan.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace s_core::s_sim {
namespace {

bool same_namespace_as_init() {
  struct stat self {
  }, init{};
  // PID 1's namespace cannot be read from a user namespace: the runner's
  // flag and the interface then decide alone.
  return ::stat("/proc/self/ns/net", &self) == 0 && ::stat("/proc/1/ns/net", &init) == 0 &&
         self.st_ino == init.st_ino && self.st_dev == init.st_dev;
}

// The link kind and whether its peer lies in another namespace, from the
// kernel's own description of the link.
void read_link(unsigned index, s_lan_facts& facts) {
  // On failure, the facts keep an empty kind, which refusal then rejects as neither veth nor
  // dummy.
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0)
    return;
  struct {
    nlmsghdr header;
    ifinfomsg info;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = RTM_GETLINK;
  request.header.nlmsg_flags = NLM_F_REQUEST;
  request.info.ifi_family = AF_UNSPEC;
  request.info.ifi_index = int(index);
  // The buffer is aligned so the NLMSG macros can read headers in place. Only one recv is made;
  // whatever is not in that reply goes unread, and NLMSG_OK stops the walk at the end of what
  // arrived.
  alignas(nlmsghdr) char reply[16384];
  ssize_t size = -1;
  if (::send(fd, &request, sizeof request, 0) == ssize_t(sizeof request))
    size = ::recv(fd, reply, sizeof reply, 0);
  ::close(fd);
  // size stays -1 when send failed, and recv may also return -1 or 0; in each of those cases the
  // loop does not run.
  for (auto* h = reinterpret_cast<nlmsghdr*>(reply); size > 0 && NLMSG_OK(h, unsigned(size));
       h = NLMSG_NEXT(h, size)) {
    if (h->nlmsg_type != RTM_NEWLINK)
      continue;
    auto* info = static_cast<ifinfomsg*>(NLMSG_DATA(h));
    int length = int(IFLA_PAYLOAD(h));
    for (auto* a = IFLA_RTA(info); RTA_OK(a, length); a = RTA_NEXT(a, length)) {
      // The mere presence of IFLA_LINK_NETNSID marks the peer as lying elsewhere.
      if (a->rta_type == IFLA_LINK_NETNSID)
        facts.peer_elsewhere = true;
      if (a->rta_type != IFLA_LINKINFO)
        continue;
      int inner = int(RTA_PAYLOAD(a));
      // The kind sits nested inside IFLA_LINKINFO. strnlen bounds it by the attribute's payload,
      // so no terminating NUL is required.
      for (auto* n = static_cast<rtattr*>(RTA_DATA(a)); RTA_OK(n, inner); n = RTA_NEXT(n, inner))
        if (n->rta_type == IFLA_INFO_KIND)
          facts.kind.assign(static_cast<const char*>(RTA_DATA(n)),
                            ::strnlen(static_cast<const char*>(RTA_DATA(n)), RTA_PAYLOAD(n)));
    }
  }
}

std::string dotted(in_addr_t network_order) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &network_order, text, sizeof text);
  return text;
}

} // namespace

s_lan_facts lan_facts(const std::string& interface) {
  s_lan_facts facts;
  const char* flag = std::getenv("KVR_IN_NETNS");
  facts.in_netns_flag = flag && std::string(flag) == "1";
  facts.machine_namespace = same_namespace_as_init();
  if (const unsigned index = ::if_nametoindex(interface.c_str()); index != 0) {
    facts.found = true;
    read_link(index, facts);
  }
  return facts;
}

std::string refusal(const std::string& interface, const s_lan_facts& facts) {
  const std::string name = "'" + interface + "'";
  // Reasons are checked in order: flag, machine namespace, existence, kind, peer. A hardware
  // interface with an empty kind inside a proper namespace is therefore refused at the kind check.
  if (!facts.in_netns_flag)
    return "the LAN " + name +
           " is used only inside a private network namespace (tools/netns-run, which sets KVR_IN_NETNS=1)";
  if (facts.machine_namespace)
    return "the LAN " + name + " is used only inside a private network namespace, not the machine's own";
  if (!facts.found)
    return "no interface " + name + " in this network namespace (tools/sim-lan makes one)";
  if (facts.kind != "veth" && facts.kind != "dummy")
    return "the interface " + name + " is not a veth or dummy interface made for the simulator";
  if (facts.peer_elsewhere)
    return "the other end of the veth interface " + name + " lies in another network namespace";
  return {};
}

bool open_private_lan(const std::string& interface, s_private_lan& lan, std::string& error) {
  error = refusal(interface, lan_facts(interface));
  if (!error.empty())
    return false;
  // lan is reset so that nothing from an earlier use survives a successful open.
  lan = {};
  lan.interface = interface;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    error = "the addresses of '" + interface + "' cannot be read: " + std::strerror(errno);
    return false;
  }
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    // Only IPv4 entries under exactly this interface name are taken. Every one of them is listed
    // in addresses.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || interface != i->ifa_name)
      continue;
    const in_addr_t address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
    lan.addresses.push_back(dotted(address));
    const auto* broadcast = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr);
    const auto* mask = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask);
    if (lan.broadcast.empty() && (i->ifa_flags & IFF_BROADCAST) && broadcast && mask &&
        broadcast->sin_addr.s_addr != address) {
      lan.broadcast = dotted(broadcast->sin_addr.s_addr);
      lan.network = dotted(address & mask->sin_addr.s_addr);
      lan.prefix = unsigned(__builtin_popcount(mask->sin_addr.s_addr));
    }
  }
  ::freeifaddrs(list);
  // Addresses alone are not enough: without a usable broadcast address the open fails.
  if (lan.broadcast.empty()) {
    error = "the interface '" + interface + "' has no IPv4 address with a broadcast address";
    return false;
  }
  return true;
}

} // namespace s_core::s_sim
