/*
 * Checks the address helpers: how destination texts are parsed, the integer form of a sender
 * address, and the broadcast and network lists built from an ifaddrs chain. The lists are checked
 * both on chains built by hand and on the host's own namespace, which has only loopback.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>

#include "links/ipwire/interface_list.h"
#include "links/ipwire/lan_address.h"

using namespace s_core::s_io;

TEST(lan_address, destination_text) {
  const struct {
    const wchar_t* text;
    const char* address;
  } rows[] = {
      {L"127.0.0.1", "127.0.0.1"},
      {L"192.168.0.255", "192.168.0.255"},
      {L"255.255.255.255", "255.255.255.255"},
      {L"", "255.255.255.255"},
      {L"localhost", "255.255.255.255"},
      {L"10.0.0", "255.255.255.255"},
      {L"10.0.0.256", "255.255.255.255"},
      {L"127.000.000.0001", "255.255.255.255"}, // 16 characters
      {L" 127.0.0.1", "255.255.255.255"},
      {L"127.0.0.\x0661", "255.255.255.255"},
  };
  for (const auto& r : rows) {
    in_addr expected{};
    // inet_pton returns 1 on success and writes the address in network byte order, the form
    // parse_destination is compared in.
    ASSERT_EQ(inet_pton(AF_INET, r.address, &expected), 1);
    EXPECT_EQ(parse_destination(r.text), expected.s_addr) << r.address;
  }
}

TEST(lan_address, source_value_reads_network_bytes_little_endian) {
  in_addr a{};
  inet_pton(AF_INET, "192.168.0.10", &a);
  // 192 + 168*256 + 10*16777216 = 167815360: the first network byte is the lowest.
  EXPECT_EQ(source_value(a), 167815360u);
  inet_pton(AF_INET, "10.0.0.200", &a);
  // 200*16777216 + 10 = 3355443210, which read as int32 is 3355443210 - 4294967296.
  EXPECT_EQ(int32_t(source_value(a)), -939524086); // last byte >= 128: negative filter text
  EXPECT_EQ(dotted_text(a.s_addr), L"10.0.0.200");
}

namespace {
// Builds an IPv4 socket address with port 0.
sockaddr_in v4(const char* text) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, text, &a.sin_addr);
  return a;
}
} // namespace

TEST(interfaces, broadcasts_come_from_the_interface_list_without_loopback) {
  sockaddr_in lo = v4("127.0.0.1"), lo_b = v4("127.255.255.255");
  sockaddr_in eth = v4("10.1.2.3"), eth_b = v4("10.1.2.255");
  sockaddr_in wide = v4("172.16.5.9"), wide_b = v4("172.16.255.255");
  sockaddr_in ptp = v4("10.9.9.1");
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  char lo_name[] = "lo", eth_name[] = "eth0", wide_name[] = "eth1", tun_name[] = "tun0";
  // The chain is built back to front, so it runs lo, eth0 IPv4, eth0 IPv6, eth1, tun0; each
  // initializer fills next, name, flags, address, netmask, the broadcast union and data, in that
  // order.
  ifaddrs tun{nullptr, tun_name, IFF_UP | IFF_POINTOPOINT, reinterpret_cast<sockaddr*>(&ptp), nullptr,
              {},      nullptr};
  ifaddrs e1{&tun,
             wide_name,
             IFF_UP | IFF_BROADCAST,
             reinterpret_cast<sockaddr*>(&wide),
             nullptr,
             {reinterpret_cast<sockaddr*>(&wide_b)},
             nullptr};
  ifaddrs e6{&e1, eth_name, IFF_UP | IFF_BROADCAST, reinterpret_cast<sockaddr*>(&six), nullptr, {}, nullptr};
  ifaddrs e0{&e6,
             eth_name,
             IFF_UP | IFF_BROADCAST,
             reinterpret_cast<sockaddr*>(&eth),
             nullptr,
             {reinterpret_cast<sockaddr*>(&eth_b)},
             nullptr};
  // Loopback is left out even though it has a broadcast address, as are the IPv6 entry and tun0,
  // which has none; the two remaining broadcasts come in chain order.
  ifaddrs l{&e0,
            lo_name,
            IFF_UP | IFF_LOOPBACK | IFF_BROADCAST,
            reinterpret_cast<sockaddr*>(&lo),
            nullptr,
            {reinterpret_cast<sockaddr*>(&lo_b)},
            nullptr};
  // A /16 keeps its own broadcast instead of an assumed /24.
  EXPECT_EQ(broadcast_texts(&l), (std::vector<std::wstring>{L"10.1.2.255", L"172.16.255.255"}));
  // A null chain gives an empty list.
  EXPECT_TRUE(broadcast_texts(nullptr).empty());
}

TEST(interfaces, host_list_in_a_namespace_with_only_loopback_is_empty) {
  // The suite runs where only loopback exists, so the host list, which drops loopback, is empty.
  EXPECT_TRUE(host_broadcast_texts().empty());
}

// The host's own addresses with their netmasks, loopback too: what an
// address given to a transceiver must keep clear of. A second address in a
// network of an interface is not the interface's own.
TEST(interfaces, networks_are_every_ipv4_address_with_its_netmask) {
  sockaddr_in lo = v4("127.0.0.1"), lo_mask = v4("255.0.0.0");
  sockaddr_in eth = v4("192.168.250.1"), eth_mask = v4("255.255.255.0");
  sockaddr_in more = v4("192.168.250.11");
  sockaddr_in ptp = v4("10.9.9.1");
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  char lo_name[] = "lo", eth_name[] = "eth0", tun_name[] = "tun0";
  ifaddrs tun{nullptr, tun_name, IFF_UP | IFF_POINTOPOINT, reinterpret_cast<sockaddr*>(&ptp), nullptr,
              {},      nullptr};
  ifaddrs e1{
      &tun, eth_name, IFF_UP, reinterpret_cast<sockaddr*>(&more), reinterpret_cast<sockaddr*>(&eth_mask),
      {},   nullptr};
  ifaddrs e6{&e1, eth_name, IFF_UP, reinterpret_cast<sockaddr*>(&six), nullptr, {}, nullptr};
  ifaddrs e0{&e6, eth_name, IFF_UP, reinterpret_cast<sockaddr*>(&eth), reinterpret_cast<sockaddr*>(&eth_mask),
             {},  nullptr};
  ifaddrs l{&e0,
            lo_name,
            IFF_UP | IFF_LOOPBACK,
            reinterpret_cast<sockaddr*>(&lo),
            reinterpret_cast<sockaddr*>(&lo_mask),
            {},
            nullptr};
  const std::vector<s_ipv4_network> networks = ipv4_networks(&l);
  ASSERT_EQ(networks.size(), 4u);
  EXPECT_EQ(networks[0].address, lo.sin_addr.s_addr);
  EXPECT_EQ(networks[0].netmask, lo_mask.sin_addr.s_addr);
  EXPECT_EQ(networks[1].address, eth.sin_addr.s_addr);
  EXPECT_EQ(networks[1].netmask, eth_mask.sin_addr.s_addr);
  EXPECT_EQ(networks[2].address, more.sin_addr.s_addr);
  EXPECT_EQ(networks[3].address, ptp.sin_addr.s_addr);
  EXPECT_EQ(networks[3].netmask, 0u);
  EXPECT_TRUE(networks[0].primary && networks[1].primary && networks[3].primary);
  EXPECT_FALSE(networks[2].primary);
  // In the suite's namespace: loopback alone.
  const std::vector<s_ipv4_network> host = host_ipv4_networks();
  // This list keeps loopback, so the loopback-only namespace gives exactly one network.
  ASSERT_EQ(host.size(), 1u);
  EXPECT_EQ(host[0].address, lo.sin_addr.s_addr);
}
