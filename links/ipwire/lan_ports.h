#pragma once
#include <cstdint>
#include <string>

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

} // namespace s_core::s_io
