#include "links/ipwire/lan_params.h"

#include <cstdint>

#include "links/ipwire/lan_address.h"
#include "links/ipwire/lan_ports.h"
#include "links/ipwire/param_text.h"

namespace s_core::s_io {

namespace {

bool readable(const std::wstring& key, const std::wstring& value) {
  if (key == L"dst") {
    uint32_t address = 0;
    return read_destination(value, address);
  }
  if (is_lan_port_key(key))
    return param_is_number(value) && param_to_int(value) >= 0 && param_to_int(value) <= UINT16_MAX;
  if (key == L"enable_listen" || key == L"enable_send" || key == L"enable_broadcast")
    return param_is_number(value);
  return true;
}

} // namespace

std::wstring unreadable_lan_param(const std::wstring& param_text) {
  std::wstring unreadable;
  for_each_param(param_text, [&](const std::wstring& key, const std::wstring& value) {
    if (unreadable.empty() && !readable(key, value))
      unreadable = key + L":" + value;
  });
  return unreadable;
}

} // namespace s_core::s_io
