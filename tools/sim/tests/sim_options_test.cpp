#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tools/sim/sim_options.h"

using namespace s_core::s_sim;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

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
      {{"sounder"}, "unknown option 'sounder'"},
  };
  for (const auto& [args, why] : rows) {
    s_sim_options o;
    std::string error;
    EXPECT_FALSE(parse_sim_options(args, o, error)) << testing::PrintToString(args);
    EXPECT_EQ(error, why);
  }
}

TEST(sim_options, help_and_the_configuration_requests) {
  s_sim_options o;
  std::string error;
  ASSERT_TRUE(parse_sim_options({"--links", "--devices", "--help"}, o, error));
  EXPECT_TRUE(o.print_links);
  EXPECT_TRUE(o.print_devices);
  EXPECT_TRUE(o.help);
  for (const char* option : {"--count", "--types", "--address", "--port", "--seed", "--nmea-port",
                             "--journal", "--links", "--devices", "--help", "SIGTERM"})
    EXPECT_THAT(sim_usage(), HasSubstr(option));
}
