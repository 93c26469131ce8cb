#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/wxdialogs/dialog_view.h"
#include "shared/config_records.h"

// The port field and parameter text of a link entry as the port dialogs
// write and read them.
namespace s_core::s_rigtune {
using s_dialogs::t_octets;

// The key and value pairs of a parameter text, as the link modules read it.
std::vector<std::pair<std::wstring, std::wstring>> parse_link_params(const std::wstring& param);
// The value of the first pair with this key; nothing found gives false.
bool find_link_param(const std::wstring& param, const std::wstring& key, std::wstring& value);
// The parameter text of an edited link: every pair of `param` kept as it was
// written and in its place, except that each key of `changes` takes its new
// value (the first pair of that key, whose later pairs go; a key not there
// is appended).
std::wstring edit_link_params(const std::wstring& param,
                              const std::vector<std::pair<std::wstring, std::wstring>>& changes);

// A LAN link that reaches another peer: its port field (the sender filter)
// and "dst" name the new address; every other key stays as it was.
s_link_entry lan_link_moved(const s_link_entry& link, const t_octets& ip);

// A LAN port field: the IPv4 address as a signed 32-bit decimal number whose
// lowest byte is the first octet (192.168.1.10 is 167880896).
std::wstring lan_port_field(const t_octets& octets);
// The octets of a LAN port field (its leading number, as the C library reads
// it; 0 without digits).
t_octets lan_port_octets(const std::wstring& port_field);
std::wstring dotted(const t_octets& octets);

} // namespace s_core::s_rigtune
