#pragma once
#include <string>
#include <vector>

#include "links/ipwire/interface_list.h"
#include "rigtune/core/link_params.h"

// Which addresses a transceiver may be moved to: none another listed
// transceiver has, nor this PC's own (an interface's own address in each of
// its networks), nor the network or broadcast address of a network this PC
// is on (nor 255.255.255.255), nor one no host may have: 0.0.0.0/8, loopback
// (127.0.0.0/8), multicast (224.0.0.0/4) and reserved (240.0.0.0/4). A
// transceiver there would pass for another, or be reached by nobody. The
// private ranges (10/8, 172.16/12, 192.168/16) are a ship LAN's own.
namespace s_core::s_rigtune {

// A transceiver of the list by its device id and address.
struct s_listed_address {
  std::wstring device_id;
  t_octets ip{};
};

// Why the address cannot be given; empty when it can.
std::wstring change_ip_refusal(const t_octets& wanted, const std::vector<s_listed_address>& others,
                               const std::vector<s_io::s_ipv4_network>& networks);

// What the installer is asked before moving a transceiver to an address on
// none of this PC's networks (neither the PC nor the display program could
// reach it there); empty when one of them holds it.
std::wstring change_ip_doubt(const t_octets& wanted, const std::vector<s_io::s_ipv4_network>& networks);

} // namespace s_core::s_rigtune
