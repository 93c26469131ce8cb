/*
 * Reads and builds the parameter text and the port field of link entries. Parsing goes through the
 * link modules' own parameter reader, and the find and edit functions work on the pairs it yields,
 * so they agree with how a link reads its text. A LAN move uses both encodings: the port field
 * packs the address into a number, and the "dst" key holds it dotted.
 */
#include "rigtune/core/link_params.h"

#include <algorithm>

#include "links/ipwire/param_text.h"
#include "platform/decimal_text.h"
#include "platform/wformat.h"

namespace s_core::s_rigtune {

std::vector<std::pair<std::wstring, std::wstring>> parse_link_params(const std::wstring& param) {
  // Read as the link modules read them.
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  s_io::for_each_param(
      param, [&](const std::wstring& key, const std::wstring& value) { pairs.emplace_back(key, value); });
  return pairs;
}

bool find_link_param(const std::wstring& param, const std::wstring& key, std::wstring& value) {
  for (auto& [k, v] : parse_link_params(param))
    if (k == key) {
      value = v;
      return true;
    }
  return false;
}

std::wstring edit_link_params(const std::wstring& param,
                              const std::vector<std::pair<std::wstring, std::wstring>>& changes) {
  auto pairs = parse_link_params(param);
  for (const auto& change : changes) {
    const auto same = [&change](const auto& pair) { return pair.first == change.first; };
    if (const auto it = std::find_if(pairs.begin(), pairs.end(), same); it != pairs.end()) {
      it->second = change.second;
      // Later pairs with the same key are dropped, so a reader finds only the new value. For
      // example, "a:1;b:2;a:3;" with the change a to 9 gives "a:9;b:2;".
      pairs.erase(std::remove_if(std::next(it), pairs.end(), same), pairs.end());
    } else {
      pairs.push_back(change);
    }
  }
  std::wstring text;
  for (const auto& [key, value] : pairs)
    text += key + L":" + value + L";";
  return text;
}

s_link_entry lan_link_moved(const s_link_entry& link, const t_octets& ip) {
  s_link_entry moved = link;
  moved.port = lan_port_field(ip);
  moved.param = edit_link_params(link.param, {{L"dst", dotted(ip)}});
  return moved;
}

std::wstring lan_port_field(const t_octets& octets) {
  const uint32_t packed =
      uint32_t(octets[0]) | uint32_t(octets[1]) << 8 | uint32_t(octets[2]) << 16 | uint32_t(octets[3]) << 24;
  return std::to_wstring(int32_t(packed));
}

t_octets lan_port_octets(const std::wstring& port_field) {
  // The parsed number is taken as unsigned, so a negative field from lan_port_field unpacks to the
  // same four bytes.
  const uint32_t packed = uint32_t(s_platform::decimal_to_int(port_field));
  return {uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24)};
}

std::wstring dotted(const t_octets& octets) {
  return s_platform::format_wide(15, L"%d.%d.%d.%d", int(octets[0]), int(octets[1]), int(octets[2]),
                                 int(octets[3]));
}

} // namespace s_core::s_rigtune
