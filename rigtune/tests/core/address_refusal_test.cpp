// The addresses a transceiver may not be moved to, against a PC on the
// simulated LAN (192.168.250.1/24, with a second address .11 in it) and on
// a point-to-point /31.
#include <gmock/gmock.h>

#include <arpa/inet.h>

#include "platform/utf16.h"
#include "rigtune/core/address_refusal.h"

using namespace s_core;
using namespace s_core::s_rigtune;

namespace {

uint32_t v4(const char* dotted) {
  in_addr a{};
  ::inet_pton(AF_INET, dotted, &a);
  return a.s_addr;
}

TEST(address_refusal, taken_addresses_are_named) {
  const std::vector<s_io::s_ipv4_network> networks = {
      {v4("127.0.0.1"), v4("255.0.0.0"), true},
      {v4("192.168.250.1"), v4("255.255.255.0"), true},
      {v4("192.168.250.11"), v4("255.255.255.0"), false},
      {v4("10.7.0.0"), v4("255.255.255.254"), true},
  };
  const std::vector<s_listed_address> others = {{L"DEV2", {192, 168, 250, 12}}};
  struct s_case {
    t_octets wanted;
    const char* said; // empty: taken
  };
  const s_case cases[] = {
      {{192, 168, 250, 12}, "192.168.250.12 is the address of DEV2: two transceivers cannot share one."},
      {{192, 168, 250, 1}, "192.168.250.1 is this PC's own address."},
      {{127, 0, 0, 1}, "127.0.0.1 is this PC's own address."},
      {{192, 168, 250, 0}, "192.168.250.0 is the network address of this PC's network 192.168.250.0/24."},
      {{192, 168, 250, 255},
       "192.168.250.255 is the broadcast address of this PC's network 192.168.250.0/24."},
      {{255, 255, 255, 255}, "255.255.255.255 is the broadcast address of every network."},
      // A second address of the PC's interface stands for another host.
      {{192, 168, 250, 11}, ""},
      {{192, 168, 250, 13}, ""},
      // A network of two addresses has neither a network nor a broadcast one.
      {{10, 7, 0, 1}, ""},
      {{172, 16, 0, 5}, ""},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string said = s_platform::to_utf8(change_ip_refusal(c.wanted, others, networks));
    if (*c.said)
      EXPECT_EQ(said, std::string(c.said) + "\nChoose an address that no device on the LAN has.");
    else
      EXPECT_EQ(said, "");
  }
}

} // namespace
