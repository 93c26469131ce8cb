#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

#include "links/ipwire/lan_ports.h"

namespace s_core::s_io {

// A LAN link's parameters as its text gives them, read alike by the display
// program (which leaves out a link it refuses) and by the configuration
// utility (which shows the text and refuses it at OK).
struct s_lan_params {
  uint32_t destination = INADDR_BROADCAST; // network byte order
  uint16_t port_listen = lan_default_port_listen;
  uint16_t port_send = lan_default_port_send;
  bool enable_listen = false;
  bool enable_send = false;
  bool enable_broadcast = false;
  bool operator==(const s_lan_params&) const = default;
};

// The parameters of a LAN link's text, or nothing when the link cannot be
// opened as written; `refused` then names what keeps it from it as
// "key:value" (a key given twice: each of its pairs, joined by ";"). Refused
// are: a "dst" that is no dotted IPv4 address; a port that is not a whole
// number from 1 to 65535 (0 would take any free port, or send to none); an
// "enable_" flag that is no number; a "proto" other than "udp" (no LAN link
// carries TCP); and any of these keys given twice, which the two programs
// once read differently. Other keys are not the link's and are left alone.
std::optional<s_lan_params> read_lan_params(const std::wstring& text, std::wstring* refused = nullptr);

// What read_lan_params refuses in the text; empty when it reads it.
std::wstring unreadable_lan_param(const std::wstring& param_text);

} // namespace s_core::s_io
