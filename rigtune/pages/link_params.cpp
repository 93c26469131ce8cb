/*
 * Reads and builds the text forms of link settings: "key:value;" parameter lists, and LAN
 * addresses that a port field stores as one signed decimal number.
 */
#include "rigtune/pages/link_params.h"

#include "platform/decimal_text.h"
#include "platform/wformat.h"

namespace s_core::s_rigtune {

// Splits at each colon and the next semicolon after it: "tx:COM1;rate:9600;" gives (tx, COM1) and
// (rate, 9600), and "a:b:c;" gives (a, b:c). Text after the last complete pair is ignored.
std::vector<std::pair<std::wstring, std::wstring>> parse_link_params(const std::wstring& param) {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  size_t at = 0;
  for (;;) {
    const size_t colon = param.find(L':', at);
    if (colon == std::wstring::npos)
      break;
    const size_t semicolon = param.find(L';', colon + 1);
    if (semicolon == std::wstring::npos)
      break;
    pairs.emplace_back(param.substr(at, colon - at), param.substr(colon + 1, semicolon - colon - 1));
    at = semicolon + 1;
  }
  return pairs;
}

// The first pair with the key wins; value keeps its old contents when no pair has the key.
bool find_link_param(const std::wstring& param, const std::wstring& key, std::wstring& value) {
  for (auto& [k, v] : parse_link_params(param))
    if (k == key) {
      value = v;
      return true;
    }
  return false;
}

std::wstring lan_port_field(const t_octets& octets) {
  const uint32_t packed =
      uint32_t(octets[0]) | uint32_t(octets[1]) << 8 | uint32_t(octets[2]) << 16 | uint32_t(octets[3]) << 24;
  return std::to_wstring(int32_t(packed));
}

t_octets lan_port_octets(const std::wstring& port_field) {
  const uint32_t packed = uint32_t(s_platform::decimal_to_int(port_field));
  return {uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24)};
}

std::wstring dotted(const t_octets& octets) {
  return s_platform::format_wide(15, L"%d.%d.%d.%d", int(octets[0]), int(octets[1]), int(octets[2]),
                                 int(octets[3]));
}

} // namespace s_core::s_rigtune
