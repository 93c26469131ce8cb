#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "devices/pingnode/packet_id_filter.h"
#include "shared/config_records.h"

namespace s_core::s_devices {

// The group stations meet on when the configuration names none: an
// administratively scoped address, so it never leaves the site's network.
inline constexpr const char* ridivi_default_group = "239.255.43.215";
// The ports stations use when the configuration names none: the server's
// session port (TCP) and the group's (UDP). The configuration utility writes
// these same defaults, so stations it makes and stations made by hand meet.
inline constexpr uint16_t ridivi_default_server_port = 43213;
inline constexpr uint16_t ridivi_default_group_port = 43215;

// One shared packet id; only_server ids are taken from the group only by a
// station that runs a server itself.
struct s_ridivi_filter_entry {
  s_packet_filter_entry id;
  bool only_server = false;
};

struct s_ridivi_config {
  bool role_server = false;
  bool forced_start = false;
  uint16_t server_port = ridivi_default_server_port;
  uint16_t group_port = ridivi_default_group_port;
  std::string group_address = ridivi_default_group;
  std::vector<s_ridivi_filter_entry> filter;
};

// The children "role" (server, forced_start_server), "remote" (port) and
// "packs" (group_ip, group_port, "packet" children with id and only_server).
// A port or group address that is not usable keeps its default, with a
// warning.
s_ridivi_config read_ridivi_config(const s_config_node& device);

// Whether a received packet of `type` is taken: an entry that matches and is
// not only_server, or, on a station that serves sessions itself, any entry
// that matches.
bool ridivi_filter_accepts(const std::vector<s_ridivi_filter_entry>& filter, uint32_t type, bool serving);

// Whether a client takes echo lines (of any transceiver, sounder or trawl):
// only then do lines prove its server.
bool ridivi_filter_takes_echo_lines(const std::vector<s_ridivi_filter_entry>& filter);

} // namespace s_core::s_devices
