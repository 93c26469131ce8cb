#pragma once
// The LAN tools/netns-run --lan makes: a bridge in the test's private network
// namespace and four hosts on it, each a network namespace of its own at
// 192.0.2.1 to 192.0.2.4. A test puts a station on a host by entering the
// host's namespace on its thread while it makes the station: the sockets
// opened, the threads started and the processes forked meanwhile belong to
// the host (a socket stays where it was opened, whichever thread uses it).
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/private_network.h"

namespace s_core::s_test {

struct s_lan_host {
  std::string address;        // its first address, on its port "lan0"
  std::string namespace_file; // its network namespace, to enter
};

// The hosts, in order of their addresses; none outside that runner.
inline std::vector<s_lan_host> lan_hosts() {
  std::vector<s_lan_host> hosts;
  const char* listed = std::getenv("KVR_LAN_HOSTS");
  std::istringstream words(listed ? listed : "");
  for (std::string word; words >> word;)
    if (const size_t at = word.find('='); at != std::string::npos)
      hosts.push_back({word.substr(0, at), word.substr(at + 1)});
  return hosts;
}

// Whether this process runs on the switch of that LAN, in the runner's
// private namespace: its flag and hosts, and no interface here but loopback,
// the bridge and the bridge's ports. Tests that send on the LAN check it
// first, so that running one by hand can never reach a real network.
inline bool inside_private_lan() {
  const char* flag = std::getenv("KVR_IN_NETNS");
  if (!flag || std::string(flag) != "1" || lan_hosts().empty())
    return false;
  struct if_nameindex* names = ::if_nameindex();
  if (!names)
    return false;
  bool only_the_lan = true;
  for (const struct if_nameindex* i = names; i->if_index != 0; ++i) {
    const std::string name = i->if_name;
    only_the_lan = only_the_lan && (name == "lo" || name == "kvrlan" || name.rfind("kvrh", 0) == 0);
  }
  ::if_freenameindex(names);
  return only_the_lan;
}

// This thread in a host's network namespace while the object lives, then
// back in its own.
class s_on_host {
public:
  explicit s_on_host(const s_lan_host& host)
      : m_own(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
    const int target = ::open(host.namespace_file.c_str(), O_RDONLY | O_CLOEXEC);
    m_entered = m_own >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0)
      ::close(target);
  }
  ~s_on_host() {
    if (m_entered)
      ::setns(m_own, CLONE_NEWNET);
    if (m_own >= 0)
      ::close(m_own);
  }
  s_on_host(const s_on_host&) = delete;
  s_on_host& operator=(const s_on_host&) = delete;

  bool entered() const { return m_entered; }

private:
  int m_own;
  bool m_entered = false;
};

// A shell command run on the host (`ip addr add ...`): true when it succeeded.
inline bool run_on_host(const s_lan_host& host, const std::string& command) {
  const s_on_host on(host);
  return on.entered() && std::system(command.c_str()) == 0;
}

// One more address on the host's port, in the LAN's /24.
inline bool add_host_address(const s_lan_host& host, const std::string& address) {
  return run_on_host(host, "ip addr add " + address + "/24 dev lan0");
}

// udp_port_drained (private_network.h) on the host.
inline bool udp_port_drained(const s_lan_host& host, uint16_t port, unsigned long except_inode = 0) {
  const s_on_host on(host);
  return on.entered() && udp_port_drained(port, except_inode);
}

// tcp_sockets_toward (private_network.h) on the host.
inline std::vector<s_tcp_socket> tcp_sockets_toward(const s_lan_host& host, uint16_t remote_port) {
  const s_on_host on(host);
  return on.entered() ? tcp_sockets_toward(remote_port) : std::vector<s_tcp_socket>();
}

} // namespace s_core::s_test
