#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "shared/config_records.h"

// The LAN link's UDP ports as its parameter text gives them ("port_listen",
// "port_send"), read alike by the link and by the configuration utility.
namespace s_core::s_io {

constexpr uint16_t lan_default_port_listen = 1045;
constexpr uint16_t lan_default_port_send = 1043;

// Whether the key is one of the two port keys.
bool is_lan_port_key(const std::wstring& key);
// The port the key's value gives: a value outside 0..65535 (read as
// param_to_int reads it) is refused with a WARNING naming the link, and the
// key's default is used.
uint16_t lan_port(const std::wstring& link_id, const std::wstring& key, const std::wstring& value);

// Where a LAN link takes its datagrams, read from its entry as the link
// reads it: the protocol, the listen port and the sender filter (the port
// field's number). Two links in one place would share the datagrams of one
// sender, and the second would receive nothing.
struct s_lan_receive_place {
  bool tcp = false;
  uint16_t port = 0;
  uint32_t filter = 0;
  auto operator<=>(const s_lan_receive_place&) const = default;
};
// Nothing for a link that does not listen.
std::optional<s_lan_receive_place> lan_receive_place(const s_link_entry& entry);

} // namespace s_core::s_io
