/*
 * Reads a LAN link's port and receive settings the way the running link applies them. lan_port
 * accepts anything param_to_int reads into 0..65535; otherwise it warns and uses the key's
 * default. lan_receive_place replays the parameter text to find where a listening link takes its
 * datagrams.
 */
#include "links/ipwire/lan_ports.h"

#include "links/ipwire/param_text.h"
#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;

bool is_lan_port_key(const std::wstring& key) {
  return key == L"port_listen" || key == L"port_send";
}

uint16_t lan_port(const std::wstring& link_id, const std::wstring& key, const std::wstring& value) {
  // Text without digits reads as 0 and is accepted here, unlike in read_lan_params. Example:
  // "70000" is out of range, so port_listen warns and gets 1045.
  const int32_t port = param_to_int(value);
  if (port >= 0 && port <= UINT16_MAX)
    return uint16_t(port);
  // Any key other than "port_send" takes the listen default.
  const uint16_t fallback = key == L"port_send" ? lan_default_port_send : lan_default_port_listen;
  log_f(L"LAN link '%s': '%s:%s' is not a port from 0 to 65535, %d used", L"", 0, WARNING, link_id.c_str(),
        key.c_str(), value.c_str(), int(fallback));
  return fallback;
}

std::optional<s_lan_receive_place> lan_receive_place(const s_link_entry& entry) {
  // Starts from UDP, port 1045 and the entry's port field, read as a number, as the filter.
  s_lan_receive_place place{false, lan_default_port_listen, uint32_t(param_to_int(entry.port))};
  bool listens = false;
  for_each_param(entry.param, [&](const std::wstring& key, const std::wstring& value) {
    // Later pairs overwrite earlier ones, as repeated set_param calls do, so a repeated key ends
    // with its last value.
    if (key == L"enable_listen")
      listens = param_to_int(value) != 0;
    else if (key == L"port_listen")
      place.port = lan_port(entry.id, key, value);
    else if (key == L"proto" && (value == L"udp" || value == L"tcp"))
      place.tcp = value == L"tcp";
  });
  if (!listens)
    return std::nullopt;
  return place;
}

} // namespace s_core::s_io
