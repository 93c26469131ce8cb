#pragma once
#include <string>
#include <vector>

#include "links/ipwire/interface_list.h"
#include "rigtune/core/link_params.h"

// Which addresses a transceiver may be moved to: none another listed
// transceiver has, nor this PC's own (an interface's own address in each of
// its networks), nor the network or broadcast address of a network this PC
// is on (nor 255.255.255.255). A transceiver there would pass for another,
// or be reached by nobody.
namespace s_core::s_rigtune {

// A transceiver of the list by its device id and address.
struct s_listed_address {
  std::wstring device_id;
  t_octets ip{};
};

// Why the address cannot be given; empty when it can.
std::wstring change_ip_refusal(const t_octets& wanted, const std::vector<s_listed_address>& others,
                               const std::vector<s_io::s_ipv4_network>& networks);

} // namespace s_core::s_rigtune
