/*
 * Parses and cross-checks the simulator's command line into s_sim_options. The loop reads options
 * in any order, later repeats overwriting earlier ones, and checks each value alone; checks across
 * options (counts, LAN addresses, port ranges, the NMEA choice) run once after it. Last, types and
 * addresses are expanded to one per transceiver.
 */
#include "tools/sim/sim_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <set>

namespace s_core::s_sim {
namespace {

// Bounds --count and leaves room above --serial-base for every transceiver's serial.
constexpr unsigned max_transceivers = 4;

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Every comma ends a part: "a,,b" gives three parts, an empty text one empty part; empty parts
  // then fail the type and address checks.
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(text.substr(start, comma - start));
  parts.push_back(text.substr(start));
  return parts;
}

template <class T> bool number(const std::string& text, T low, T high, T& out) {
  T value{};
  // from_chars takes no leading space or plus sign and must consume the whole text, so "12x"
  // fails; low and high are inclusive.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return false;
  out = value;
  return true;
}

bool ipv4(const std::string& text, in_addr_t& host) {
  in_addr a{};
  if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
    return false;
  host = ntohl(a.s_addr);
  return true;
}

bool loopback(const std::string& text) {
  in_addr_t a = 0;
  return ipv4(text, a) && (a >> 24) == 127;
}

// A host's address: neither 0.0.0.0, a broadcast, a multicast group nor loopback.
bool lan_host(const std::string& text) {
  in_addr_t a = 0;
  // a >> 28 of 0xE is 224 to 239, 0xF is 240 and up; any address ending .255 is refused.
  return ipv4(text, a) && a != 0 && (a >> 24) != 127 && (a >> 28) != 0xE && (a & 0xFF) != 0xFF &&
         (a >> 28) != 0xF;
}

} // namespace

std::string sim_usage() {
  return R"(usage: transceiver-sim [options]
Simulated transceivers of a fishing vessel and its NMEA 0183 ship data, on
loopback (or, with --lan, on a LAN inside a private network namespace), for
the display program and the configuration utility. Runs until SIGINT or
SIGTERM.

  --count N            transceivers, 1 to 4 (2)
  --types LIST         sounder or trawl for each, comma-separated; the last
                       one given stands for the rest (sounder,trawl,...)
  --address LIST       loopback address of each transceiver, comma-separated;
                       the last one given stands for the rest (127.0.0.1); with
                       --lan, an address of the interface for each
  --port P             transceiver i (from 0) listens on P+2i and answers to
                       the display on P+2i+1 (40500); with --lan each listens
                       on P at its own address and answers to P+1
  --lan IF             searchable, as hardware: each transceiver also hears
                       the broadcast address of interface IF and answers
                       whoever asked. IF must be a veth or dummy interface made
                       inside a private network namespace (tools/sim-lan);
                       anywhere else the simulator refuses to start
  --serial-base N      the first transceiver's serial number; the next ones
                       count on from it (1001)
  --seed S             the sea and the vessel's track (1)
  --nmea-port P        UDP port on 127.0.0.1 that ship data is sent to once a
                       second (RMC, VTG, ZDA, HDT, MTW, DBT); 0 sends none (40600)
  --nmea-pty           sends the ship data on a new pseudo-terminal instead,
                       as a serial NMEA source; its name is printed
  --journal FILE       appends the bottom of every ping and every fix sent
  --links              prints the display's links_group for these and exits
  --devices            prints the display's device_groups for these and exits
  --help               prints this and exits
)";
}

bool parse_sim_options(const std::vector<std::string>& args, s_sim_options& options, std::string& error) {
  options = {};
  unsigned count = 2;
  // address_text stays empty unless --address is given, which the LAN check needs.
  std::vector<std::string> types, addresses{"127.0.0.1"};
  std::string address_text;
  bool types_given = false, nmea_port_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Only sets a flag; the rest is still parsed and can still fail.
    if (name == "--help") {
      options.help = true;
      continue;
    }
    if (name == "--links" || name == "--devices") {
      (name == "--links" ? options.print_links : options.print_devices) = true;
      continue;
    }
    if (name == "--nmea-pty") {
      options.nmea_pty = true;
      continue;
    }
    const bool takes_value = name == "--count" || name == "--types" || name == "--address" ||
                             name == "--port" || name == "--seed" || name == "--nmea-port" ||
                             name == "--journal" || name == "--lan" || name == "--serial-base";
    if (!takes_value) {
      error = "unknown option '" + name + "'";
      return false;
    }
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    bool good = true;
    if (name == "--count") {
      good = number(value, 1u, max_transceivers, count);
    } else if (name == "--types") {
      types = split(value);
      types_given = true;
      for (const std::string& t : types)
        good = good && (t == "sounder" || t == "trawl");
    } else if (name == "--address") {
      addresses = split(value);
      address_text = value;
      for (const std::string& a : addresses)
        good = good && (loopback(a) || lan_host(a));
    } else if (name == "--lan") {
      options.lan = value;
      // Under 16 characters with no slash, as a Linux interface name must be.
      good = !value.empty() && value.size() < 16 && value.find('/') == std::string::npos;
    } else if (name == "--serial-base") {
      good = number<uint32_t>(value, 1, UINT32_MAX - max_transceivers, options.serial_base);
    } else if (name == "--port") {
      good = number<uint16_t>(value, 1, 65535, options.port);
    } else if (name == "--seed") {
      good = number<uint64_t>(value, 0, UINT64_MAX, options.seed);
    } else if (name == "--nmea-port") {
      good = number<uint16_t>(value, 0, 65535, options.nmea_port);
      nmea_port_given = true;
    } else {
      good = !value.empty();
      options.journal = value;
    }
    if (!good) {
      error = "bad value '" + value + "' for " + name;
      return false;
    }
  }
  // Fewer is fine: the last one given stands for the rest.
  if (types.size() > count || addresses.size() > count) {
    error = "more types or addresses than the " + std::to_string(count) + " transceivers";
    return false;
  }
  // Off loopback only on the LAN, and there each transceiver at an address
  // of its own: a broadcast search must tell them apart.
  const bool lan = !options.lan.empty();
  if (lan && (address_text.empty() || addresses.size() != count ||
              std::set<std::string>(addresses.begin(), addresses.end()).size() != count)) {
    error = "--lan needs an address of its own for each of the " + std::to_string(count) + " transceivers";
    return false;
  }
  for (const std::string& a : addresses) {
    if (lan ? !lan_host(a) : !loopback(a)) {
      error = "bad value '" + address_text + "' for --address";
      return false;
    }
  }
  // On the LAN every transceiver uses P and P+1; on loopback transceiver i uses P+2i and P+2i+1.
  const unsigned ports = lan ? 2 : 2 * count;
  // E.g. --port 65530 with 4 transceivers reaches 65537 and is refused.
  if (unsigned(options.port) + ports - 1 > 65535) {
    error = "ports from " + std::to_string(options.port) + " run past 65535";
    return false;
  }
  if (options.nmea_pty) {
    if (nmea_port_given && options.nmea_port != 0) {
      error = "--nmea-pty and --nmea-port: the ship data goes one way";
      return false;
    }
    // Drops the 40600 default too, so no UDP ship data goes with the pty.
    options.nmea_port = 0;
  }
  // A zero NMEA port never overlaps, the port being at least 1; with --port 40500 and 2
  // transceivers, --nmea-port 40502 is refused.
  if (options.nmea_port >= options.port && options.nmea_port < options.port + ports) {
    error = "the NMEA port " + std::to_string(options.nmea_port) + " is a transceiver's";
    return false;
  }
  for (unsigned i = 0; i < count; ++i) {
    const e_sim_kind alternate = i % 2 ? e_sim_kind::trawl : e_sim_kind::sounder;
    // Without --types kinds alternate from sounder; with it the index clamps to the last given, so
    // "trawl" with --count 3 makes three trawls.
    options.kinds.push_back(!types_given                                              ? alternate
                            : types[std::min<size_t>(i, types.size() - 1)] == "trawl" ? e_sim_kind::trawl
                                                                                      : e_sim_kind::sounder);
    // Addresses clamp the same way; on the LAN there is exactly one per transceiver.
    options.addresses.push_back(addresses[std::min<size_t>(i, addresses.size() - 1)]);
  }
  return true;
}

} // namespace s_core::s_sim
