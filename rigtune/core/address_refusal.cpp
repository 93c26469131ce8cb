#include "rigtune/core/address_refusal.h"

#include <bit>
#include <cstring>

namespace s_core::s_rigtune {
namespace {

// Network byte order, as the interface list gives addresses.
uint32_t packed(const t_octets& octets) {
  // The memcpy keeps the octets in memory order, so wanted[0] is the first byte of the value on
  // any host; the bytes line up with the networks' address and netmask.
  uint32_t value = 0;
  std::memcpy(&value, octets.data(), sizeof value);
  return value;
}

t_octets octets_of(uint32_t value) {
  t_octets octets{};
  std::memcpy(octets.data(), &value, sizeof value);
  return octets;
}

uint32_t host_order(uint32_t network_order) {
  const t_octets o = octets_of(network_order);
  return uint32_t(o[0]) << 24 | uint32_t(o[1]) << 16 | uint32_t(o[2]) << 8 | uint32_t(o[3]);
}

// "192.168.250.0/24", or the bare network for a mask that is no prefix.
std::wstring network_text(const s_io::s_ipv4_network& network) {
  const uint32_t mask = host_order(network.netmask);
  const std::wstring base = dotted(octets_of(network.address & network.netmask));
  return std::countl_one(mask) == std::popcount(mask) ? base + L"/" + std::to_wstring(std::popcount(mask))
                                                      : base;
}

// Why no host may have the address, by its first octet; empty when one may.
std::wstring class_refusal(const t_octets& wanted) {
  const int first = wanted[0];
  if (first == 0)
    return L" is in 0.0.0.0/8, which names no host.";
  if (first == 127)
    return L" is a loopback address (127.0.0.0/8): every PC takes it for itself, and the transceiver could "
           L"be reached from none.";
  if (first >= 224 && first <= 239)
    return L" is a multicast address (224.0.0.0/4): it names a group of receivers, not a transceiver.";
  if (first >= 240)
    return L" is a reserved address (240.0.0.0/4): no host may have it.";
  return {};
}

} // namespace

std::wstring change_ip_refusal(const t_octets& wanted, const std::vector<s_listed_address>& others,
                               const std::vector<s_io::s_ipv4_network>& networks) {
  const std::wstring address = dotted(wanted);
  const std::wstring choose = L"\nChoose an address that no device on the LAN has.";
  // Checked first, so a clash with a listed transceiver is the reason given even when another
  // reason also applies.
  for (const s_listed_address& other : others)
    if (other.ip == wanted)
      return address + L" is the address of " + other.device_id + L": two transceivers cannot share one." +
             choose;
  const uint32_t value = packed(wanted);
  // All four octets 255, the only value whose byte order does not matter.
  if (value == UINT32_MAX)
    return address + L" is the broadcast address of every network." + choose;
  if (const std::wstring refused = class_refusal(wanted); !refused.empty())
    return address + refused + choose;
  for (const s_io::s_ipv4_network& network : networks) {
    // Only an interface's primary address counts as the PC's own; a matching address that is not
    // primary goes on to the network checks.
    if (value == network.address && network.primary)
      return address + L" is this PC's own address." + choose;
    // A network of one or two addresses has no network or broadcast
    // address of its own.
    const uint32_t host_bits = ~network.netmask;
    if ((value & network.netmask) != (network.address & network.netmask) || std::popcount(host_bits) < 2)
      continue;
    if ((value & host_bits) == 0)
      return address + L" is the network address of this PC's network " + network_text(network) + L"." +
             choose;
    if ((value & host_bits) == host_bits)
      return address + L" is the broadcast address of this PC's network " + network_text(network) + L"." +
             choose;
  }
  return {};
}

std::wstring change_ip_doubt(const t_octets& wanted, const std::vector<s_io::s_ipv4_network>& networks) {
  // Any network holding the address answers "no doubt", primary or not, loopback included; only
  // primary, non-loopback networks are named in the question, and "none" is shown when there are
  // none.
  const uint32_t value = packed(wanted);
  std::wstring listed;
  for (const s_io::s_ipv4_network& network : networks) {
    if ((value & network.netmask) == (network.address & network.netmask))
      return {};
    // Loopback is on every PC and reaches no transceiver.
    if (octets_of(network.address)[0] == 127 || !network.primary)
      continue;
    listed += (listed.empty() ? L"" : L", ") + network_text(network);
  }
  return dotted(wanted) + L" is on none of this PC's networks (" + (listed.empty() ? L"none" : listed) +
         L"): once moved there, the transceiver cannot be reached from this PC, nor from the display "
         L"program, until the PC has an address in its network too.\nChange the address all the same?";
}

} // namespace s_core::s_rigtune
