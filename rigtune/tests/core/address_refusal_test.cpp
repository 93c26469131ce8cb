// The addresses a transceiver may not be moved to, against a PC on the
// simulated LAN (192.168.250.1/24, with a second address .11 in it) and on
// a point-to-point /31.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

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

// The PC's addresses: loopback, the simulated LAN (with a second address
// in it) and a point-to-point /31.
std::vector<s_io::s_ipv4_network> pc_networks() {
  return {
      {v4("127.0.0.1"), v4("255.0.0.0"), true},
      {v4("192.168.250.1"), v4("255.255.255.0"), true},
      {v4("192.168.250.11"), v4("255.255.255.0"), false},
      {v4("10.7.0.0"), v4("255.255.255.254"), true},
  };
}

TEST(address_refusal, taken_addresses_are_named) {
  const std::vector<s_io::s_ipv4_network> networks = pc_networks();
  const std::vector<s_listed_address> others = {{L"DEV2", {192, 168, 250, 12}}};
  struct s_case {
    t_octets wanted;
    const char* said; // empty: taken
  };
  const s_case cases[] = {
      {{192, 168, 250, 12}, "192.168.250.12 is the address of DEV2: two transceivers cannot share one."},
      {{192, 168, 250, 1}, "192.168.250.1 is this PC's own address."},
      {{127, 0, 0, 1},
       "127.0.0.1 is a loopback address (127.0.0.0/8): every PC takes it for itself, and the "
       "transceiver could be reached from none."},
      {{127, 0, 0, 5},
       "127.0.0.5 is a loopback address (127.0.0.0/8): every PC takes it for itself, and the "
       "transceiver could be reached from none."},
      {{0, 1, 2, 3}, "0.1.2.3 is in 0.0.0.0/8, which names no host."},
      {{224, 0, 0, 1},
       "224.0.0.1 is a multicast address (224.0.0.0/4): it names a group of receivers, not a "
       "transceiver."},
      {{239, 255, 255, 250},
       "239.255.255.250 is a multicast address (224.0.0.0/4): it names a group of "
       "receivers, not a transceiver."},
      {{240, 0, 0, 1}, "240.0.0.1 is a reserved address (240.0.0.0/4): no host may have it."},
      {{255, 255, 255, 254}, "255.255.255.254 is a reserved address (240.0.0.0/4): no host may have it."},
      {{192, 168, 250, 0}, "192.168.250.0 is the network address of this PC's network 192.168.250.0/24."},
      {{192, 168, 250, 255},
       "192.168.250.255 is the broadcast address of this PC's network 192.168.250.0/24."},
      {{255, 255, 255, 255}, "255.255.255.255 is the broadcast address of every network."},
      // A second address of the PC's interface stands for another host.
      {{192, 168, 250, 11}, ""},
      {{192, 168, 250, 13}, ""},
      // A network of two addresses has neither a network nor a broadcast one.
      {{10, 7, 0, 1}, ""},
      // The private ranges a ship's LAN uses.
      {{172, 16, 0, 5}, ""},
      {{10, 0, 0, 1}, ""},
      {{10, 255, 255, 254}, ""},
      {{192, 168, 1, 20}, ""},
      {{223, 1, 2, 3}, ""},
      {{1, 0, 0, 1}, ""},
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

// An address on none of the PC's networks is asked about, naming the
// networks the PC is on: the transceiver would be out of the PC's reach.
TEST(address_refusal, an_address_off_the_pcs_networks_is_asked_about) {
  const std::vector<s_io::s_ipv4_network> networks = pc_networks();
  const std::string networks_said = "(192.168.250.0/24, 10.7.0.0/31)";
  struct s_case {
    t_octets wanted;
    std::vector<s_io::s_ipv4_network> networks;
    std::string asked; // empty: nothing asked
  };
  const s_case cases[] = {
      {{192, 168, 250, 13}, networks, ""},
      {{10, 7, 0, 1}, networks, ""},
      {{10, 0, 0, 5}, networks, "10.0.0.5 is on none of this PC's networks " + networks_said},
      {{192, 168, 251, 13}, networks, "192.168.251.13 is on none of this PC's networks " + networks_said},
      {{10, 0, 0, 5}, {{v4("10.1.2.3"), v4("255.0.0.0"), true}}, ""},
      {{10, 0, 0, 5}, {networks[0]}, "10.0.0.5 is on none of this PC's networks (none)"},
      {{10, 0, 0, 5}, {}, "10.0.0.5 is on none of this PC's networks (none)"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(s_platform::to_utf8(dotted(c.wanted)));
    const std::string asked = s_platform::to_utf8(change_ip_doubt(c.wanted, c.networks));
    if (c.asked.empty()) {
      EXPECT_EQ(asked, "");
    } else {
      EXPECT_EQ(asked.rfind(c.asked + ": once moved there", 0), 0u) << asked;
      EXPECT_THAT(asked, testing::EndsWith("\nChange the address all the same?"));
    }
  }
}

} // namespace

// With no other transceiver and no network of the PC in the way, an address
// is refused exactly when no host may have it: 0/8, loopback, multicast and
// reserved, 255.255.255.255 among them; every other is taken.
RC_GTEST_PROP(address_refusal_property, only_addresses_no_host_may_have_are_refused, ()) {
  const t_octets wanted = {*rc::gen::arbitrary<uint8_t>(), *rc::gen::arbitrary<uint8_t>(),
                           *rc::gen::arbitrary<uint8_t>(), *rc::gen::arbitrary<uint8_t>()};
  const bool no_host = wanted[0] == 0 || wanted[0] == 127 || wanted[0] >= 224;
  const std::wstring said = change_ip_refusal(wanted, {}, {});
  RC_ASSERT(said.empty() == !no_host);
  if (no_host)
    RC_ASSERT(said.find(dotted(wanted)) == 0u);
}
