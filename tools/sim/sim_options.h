#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/sim_transceivers.h"

// The transceiver simulator's command line.
namespace s_core::s_sim {

struct s_sim_options {
  std::vector<e_sim_kind> kinds;      // one per transceiver
  std::vector<std::string> addresses; // one per transceiver
  uint16_t port = 40500;              // the first transceiver's (on a LAN, every one's)
  uint64_t seed = 1;
  uint32_t serial_base = 1001; // the first transceiver's serial number
  // The interface of a private LAN the transceivers answer broadcast
  // searches on, each at an address of its own; empty: loopback.
  std::string lan;
  uint16_t nmea_port = 40600; // 0: no ship data over UDP
  bool nmea_pty = false;      // ship data on a new pseudo-terminal instead
  std::string journal;        // empty: none
  bool print_links = false;
  bool print_devices = false;
  bool help = false;
};

// Reads the arguments after the program's name. False, with `error` saying
// which argument and why, on anything it does not take: an unknown option, a
// missing or malformed value, a count outside 1 to 4, an address outside
// 127.0.0.0/8 (on a LAN: transceivers without addresses of their own),
// ports that overlap or run past 65535. Whether the LAN may be used is the
// program's check (private_lan.h).
bool parse_sim_options(const std::vector<std::string>& args, s_sim_options& options, std::string& error);

// What --help prints.
std::string sim_usage();

} // namespace s_core::s_sim
