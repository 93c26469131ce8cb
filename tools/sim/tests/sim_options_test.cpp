/*
 * Checks the simulator's command-line parser against tables: accepted argument lists with the
 * kinds, addresses, ports and seed they yield, and refused lists with their exact error text. The
 * LAN case feeds parsed options through `sim_transceivers` with standard ports and into
 * `links_configuration`, where the port attribute carries the address. `refusal` is tried on facts
 * about a LAN interface, one changed fact per row, and `open_private_lan` on loopback. The last
 * test checks the print and help flags and that the usage text names every option.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tools/sim/private_lan.h"
#include "tools/sim/sim_options.h"

using namespace s_core::s_sim;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Short names keep the expected-kind tables readable.
constexpr e_sim_kind sounder = e_sim_kind::sounder, trawl = e_sim_kind::trawl;

struct s_good {
  std::vector<std::string> args;
  std::vector<e_sim_kind> kinds;
  std::vector<std::string> addresses;
  uint16_t port, nmea_port;
  uint64_t seed;
};

} // namespace

TEST(sim_options, what_each_transceiver_is_and_where) {
  const std::string lo = "127.0.0.1";
  const s_good rows[] = {
      {{}, {sounder, trawl}, {lo, lo}, 40500, 40600, 1},
      {{"--count", "4"}, {sounder, trawl, sounder, trawl}, {lo, lo, lo, lo}, 40500, 40600, 1},
      {{"--count", "3", "--types", "trawl"}, {trawl, trawl, trawl}, {lo, lo, lo}, 40500, 40600, 1},
      {{"--count", "3", "--types", "trawl,sounder", "--address", "127.0.0.2,127.1.2.3"},
       {trawl, sounder, sounder},
       {"127.0.0.2", "127.1.2.3", "127.1.2.3"},
       40500,
       40600,
       1},
      {{"--count", "1", "--port", "50000", "--nmea-port", "0", "--seed", "18446744073709551615"},
       {sounder},
       {lo},
       50000,
       0,
       18446744073709551615ull},
      // The NMEA port just past the transceivers' ports.
      {{"--port", "40600", "--nmea-port", "40604"}, {sounder, trawl}, {lo, lo}, 40600, 40604, 1},
  };
  // The NMEA port 40604 row holds because two transceivers at 40600 take 40600 to 40603.
  for (const s_good& row : rows) {
    s_sim_options o;
    std::string error;
    ASSERT_TRUE(parse_sim_options(row.args, o, error)) << error;
    EXPECT_EQ(o.kinds, row.kinds) << testing::PrintToString(row.args);
    EXPECT_EQ(o.addresses, row.addresses) << testing::PrintToString(row.args);
    EXPECT_EQ(o.port, row.port);
    EXPECT_EQ(o.nmea_port, row.nmea_port);
    EXPECT_EQ(o.seed, row.seed);
  }
}

// Counts run 1 to 4; two transceivers from 65534 would need ports up to 65537; 40501 is the first
// transceiver's answer port by default.
TEST(sim_options, refuses_what_it_cannot_run_and_says_why) {
  const std::pair<std::vector<std::string>, const char*> rows[] = {
      {{"--count", "0"}, "bad value '0' for --count"},
      {{"--count", "5"}, "bad value '5' for --count"},
      {{"--count", "2x"}, "bad value '2x' for --count"},
      {{"--count"}, "--count needs a value"},
      {{"--types", "sounder,sonar"}, "bad value 'sounder,sonar' for --types"},
      {{"--count", "1", "--types", "sounder,trawl"}, "more types or addresses than the 1 transceivers"},
      // Nothing off the machine, and no broadcast of the machine's own.
      {{"--address", "192.168.1.20"}, "bad value '192.168.1.20' for --address"},
      {{"--address", "255.255.255.255"}, "bad value '255.255.255.255' for --address"},
      {{"--address", "127.0.0.1,localhost"}, "bad value '127.0.0.1,localhost' for --address"},
      {{"--port", "0"}, "bad value '0' for --port"},
      {{"--port", "65534"}, "ports from 65534 run past 65535"},
      {{"--nmea-port", "40501"}, "the NMEA port 40501 is a transceiver's"},
      {{"--nmea-port", "-1"}, "bad value '-1' for --nmea-port"},
      {{"--journal", ""}, "bad value '' for --journal"},
      {{"--ports", "1"}, "unknown option '--ports'"},
      // A LAN only where each transceiver has an address of its own, and
      // one of a host: no loopback, broadcast or group address.
      {{"--address", "10.250.0.11"}, "bad value '10.250.0.11' for --address"},
      {{"--lan", "kvrlan0"}, "--lan needs an address of its own for each of the 2 transceivers"},
      {{"--lan", "kvrlan0", "--address", "10.250.0.11"},
       "--lan needs an address of its own for each of the 2 transceivers"},
      {{"--lan", "kvrlan0", "--address", "10.250.0.11,10.250.0.11"},
       "--lan needs an address of its own for each of the 2 transceivers"},
      {{"--lan", "kvrlan0", "--address", "10.250.0.255,10.250.0.12"},
       "bad value '10.250.0.255,10.250.0.12' for --address"},
      {{"--lan", "kvrlan0", "--address", "127.0.0.2,127.0.0.3"},
       "bad value '127.0.0.2,127.0.0.3' for --address"},
      {{"--lan", "kvrlan0", "--address", "239.1.2.3,10.250.0.12"},
       "bad value '239.1.2.3,10.250.0.12' for --address"},
      {{"--lan", "a/b"}, "bad value 'a/b' for --lan"},
      {{"--serial-base", "0"}, "bad value '0' for --serial-base"},
      {{"--serial-base", "4294967295"}, "bad value '4294967295' for --serial-base"},
      {{"--nmea-pty", "--nmea-port", "40700"}, "--nmea-pty and --nmea-port: the ship data goes one way"},
      {{"sounder"}, "unknown option 'sounder'"},
  };
  for (const auto& [args, why] : rows) {
    s_sim_options o;
    std::string error;
    // Every row must be refused, and the error text must match exactly, not merely contain the
    // reason.
    EXPECT_FALSE(parse_sim_options(args, o, error)) << testing::PrintToString(args);
    EXPECT_EQ(error, why);
  }
}

// Searchable on a LAN: each transceiver at its address on the standard
// ports, the serial numbers from the base, the links told apart by sender.
TEST(sim_options, a_lan_of_their_own) {
  s_sim_options o;
  std::string error;
  ASSERT_TRUE(parse_sim_options(
      {"--lan", "kvrlan0", "--address", "10.250.0.11,10.250.0.12", "--serial-base", "2101", "--nmea-pty"}, o,
      error))
      << error;
  EXPECT_EQ(o.lan, "kvrlan0");
  EXPECT_THAT(o.addresses, ElementsAre("10.250.0.11", "10.250.0.12"));
  EXPECT_TRUE(o.nmea_pty);
  EXPECT_EQ(o.nmea_port, 0);
  // Standard ports: both listen on 40500 and answer to 40501, told apart by address; serials run
  // 2101 and 2102.
  const auto transceivers = sim_transceivers(o.kinds, o.addresses, o.port, o.serial_base, true);
  ASSERT_EQ(transceivers.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(transceivers[i].port, 40500);
    EXPECT_EQ(transceivers[i].display_port, 40501);
    EXPECT_EQ(transceivers[i].identity.serial, 2101 + i);
  }
  // 10.250.0.11: the bytes 10, 250, 0, 11 read little-endian.
  const std::string links = links_configuration(transceivers, 0);
  EXPECT_THAT(
      links,
      HasSubstr(R"(id="KTRB1_LAN" port="184613386" param="enable_listen:1;enable_send:1;dst:10.250.0.11;)"));
  EXPECT_THAT(links, HasSubstr(R"(id="KTRB2_LAN" port="201390602")"));
  // On loopback each answers to a port of its own, which tells them apart.
  EXPECT_THAT(links_configuration(sim_transceivers(o.kinds, {"127.0.0.1", "127.0.0.1"}, 40500), 0),
              testing::Not(HasSubstr(R"(port="16777343")")));
}

// The LAN's interface must be one made for it inside a private namespace.
TEST(sim_options, a_lan_only_inside_a_private_namespace) {
  // Each row below changes one fact of an accepted case and expects its own message.
  s_lan_facts made{true, false, true, "veth", false};
  // No refusal for a veth or a dummy kind when every other fact is right.
  EXPECT_EQ(refusal("kvrlan0", made), "");
  made.kind = "dummy";
  EXPECT_EQ(refusal("kvrlan0", made), "");
  const std::pair<s_lan_facts, const char*> rows[] = {
      {{false, false, true, "veth", false},
       "the LAN 'kvrlan0' is used only inside a private network namespace (tools/netns-run, which sets "
       "KVR_IN_NETNS=1)"},
      {{true, true, true, "veth", false},
       "the LAN 'kvrlan0' is used only inside a private network namespace, not the machine's own"},
      {{true, false, false, "", false},
       "no interface 'kvrlan0' in this network namespace (tools/sim-lan makes one)"},
      {{true, false, true, "", false},
       "the interface 'kvrlan0' is not a veth or dummy interface made for the simulator"},
      {{true, false, true, "bridge", false},
       "the interface 'kvrlan0' is not a veth or dummy interface made for the simulator"},
      {{true, false, true, "veth", true},
       "the other end of the veth interface 'kvrlan0' lies in another network namespace"},
  };
  for (const auto& [facts, why] : rows)
    EXPECT_EQ(refusal("kvrlan0", facts), why);
  // Where this test runs (the suite's namespace, loopback alone), lo is no LAN.
  s_private_lan lan;
  std::string error;
  EXPECT_FALSE(open_private_lan("lo", lan, error));
  EXPECT_THAT(error, HasSubstr("is not a veth or dummy interface"));
}

TEST(sim_options, help_and_the_configuration_requests) {
  s_sim_options o;
  std::string error;
  // All three flags can be given together, and each only sets its field.
  ASSERT_TRUE(parse_sim_options({"--links", "--devices", "--help"}, o, error));
  EXPECT_TRUE(o.print_links);
  EXPECT_TRUE(o.print_devices);
  EXPECT_TRUE(o.help);
  for (const char* option :
       {"--count", "--types", "--address", "--port", "--seed", "--nmea-port", "--journal", "--links",
        "--devices", "--help", "SIGTERM", "--lan", "--serial-base", "--nmea-pty"})
    EXPECT_THAT(sim_usage(), HasSubstr(option));
}
