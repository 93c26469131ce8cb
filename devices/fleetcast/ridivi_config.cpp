/*
 * Turns a device's configuration node into an s_ridivi_config. read_ridivi_config walks the node's
 * children and hands each known one to the small readers below, which parse numbers, flags, ports
 * and the group address. A field whose text is not usable keeps its default, with a warning. The
 * filter built here is then queried by ridivi_filter_accepts for each received type, and by
 * ridivi_filter_takes_echo_lines.
 */
#include "devices/fleetcast/ridivi_config.h"

#include <arpa/inet.h>

#include <cwchar>

#include "shared/fourcc.h"
#include "shared/s_logger.h"

namespace s_core::s_devices {
namespace {

// A decimal integer as the settings write it; anything else reads as 0.
long read_number(const std::wstring& text) {
  if (text.empty())
    return 0;
  wchar_t* end = nullptr;
  // Base 10 only, so "0x10" stops at 'x' and reads as 0; an overflowing text reads whole as
  // LONG_MAX, which no port accepts.
  const long value = std::wcstol(text.c_str(), &end, 10);
  return end && *end == 0 ? value : 0;
}

bool read_flag(const s_config_node& node, const wchar_t* name) {
  // Any nonzero number sets the flag, "-1" too; a word such as "yes" reads as 0 and clears it.
  return read_number(node.get_prop(name)) != 0;
}

void read_port(const s_config_node& node, const wchar_t* name, uint16_t& port) {
  const std::wstring text = node.get_prop(name);
  const long value = read_number(text);
  // An empty or non-numeric text reads as 0 and lands below too, so the port keeps its current
  // value and a warning is logged.
  if (value >= 1 && value <= 65535) {
    port = uint16_t(value);
    return;
  }
  s_logger::log_f(L"Network sharing: '%s' is not a port for '%s', %u is used", L"", 0, s_logger::WARNING,
                  text.c_str(), name, unsigned(port));
}

bool is_multicast_address(const std::string& text) {
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1)
    return (ntohl(v4.s_addr) >> 28) == 0xE;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && v6.s6_addr[0] == 0xFF;
}

void read_group_address(const s_config_node& packs, std::string& address) {
  const std::wstring text = packs.get_prop(L"group_ip");
  std::string narrow;
  // Non-ASCII characters become '?', which inet_pton rejects, so such a text keeps the default.
  for (wchar_t c : text)
    narrow += c > 0 && c < 0x80 ? char(c) : '?';
  if (is_multicast_address(narrow)) {
    address = narrow;
    return;
  }
  s_logger::log_f(L"Network sharing: '%s' is not a multicast group, %S is used", L"", 0, s_logger::WARNING,
                  text.c_str(), address.c_str());
}

} // namespace

s_ridivi_config read_ridivi_config(const s_config_node& device) {
  s_ridivi_config config;
  for (const s_config_node& child : device.children) {
    if (child.name == L"role") {
      config.role_server = read_flag(child, L"server");
      config.forced_start = read_flag(child, L"forced_start_server");
    } else if (child.name == L"remote") {
      read_port(child, L"port", config.server_port);
    } else if (child.name == L"packs") {
      read_group_address(child, config.group_address);
      read_port(child, L"group_port", config.group_port);
      for (const s_config_node& packet : child.children) {
        s_ridivi_filter_entry entry;
        // Children with another name, and ids that make_packet_filter_entry rejects, are skipped
        // without a warning.
        if (packet.name != L"packet" || !make_packet_filter_entry(packet.get_prop(L"id"), entry.id))
          continue;
        // Any text at all, even "0", makes the entry server-only; only an empty value leaves it
        // off.
        entry.only_server = !packet.get_prop(L"only_server").empty();
        config.filter.push_back(entry);
      }
    }
  }
  return config;
}

bool ridivi_filter_accepts(const std::vector<s_ridivi_filter_entry>& filter, uint32_t type, bool serving) {
  for (const s_ridivi_filter_entry& entry : filter)
    if (entry.id.matches(type) && (serving || !entry.only_server))
      return true;
  return false;
}

bool ridivi_filter_takes_echo_lines(const std::vector<s_ridivi_filter_entry>& filter) {
  // Asks about SC1 and TC1 with each low byte 0 to 4, ten types in all, as a client, so entries
  // marked only_server never count here.
  for (uint8_t channel = 0; channel <= 4; ++channel)
    for (const uint32_t family : {fourcc('S', 'C', '1', 0), fourcc('T', 'C', '1', 0)})
      if (ridivi_filter_accepts(filter, family | channel, false))
        return true;
  return false;
}

} // namespace s_core::s_devices
