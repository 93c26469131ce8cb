#include "devices/pingnode/link_peer.h"

#include <netinet/in.h>

#include <algorithm>

#include "links/ipwire/interface_list.h"
#include "links/ipwire/lan_address.h"
#include "links/ipwire/param_text.h"

namespace s_core::s_devices {
namespace {

// The source value of a destination that is one host's address, or 0: no
// sender has a broadcast, multicast or "this network" address.
uint32_t unicast_source(const std::wstring& text, const std::vector<std::wstring>& host_broadcasts) {
  in_addr address{};
  address.s_addr = s_io::parse_destination(text); // anything unreadable is the limited broadcast
  const uint32_t source = s_io::source_value(address);
  const uint32_t first_octet = source & 0xFFu;
  if (first_octet == 0 || first_octet >= 224)
    return 0;
  const std::wstring dotted = s_io::dotted_text(address.s_addr);
  if (std::find(host_broadcasts.begin(), host_broadcasts.end(), dotted) != host_broadcasts.end())
    return 0;
  return source;
}

} // namespace

s_link_peer::s_link_peer(const s_link_entry& entry) : s_link_peer(entry, s_io::host_broadcast_texts()) {}

s_link_peer::s_link_peer(const s_link_entry& entry, const std::vector<std::wstring>& host_broadcasts)
    : m_filter(uint32_t(s_io::param_to_int(entry.port))) {
  s_io::for_each_param(entry.param, [&](const std::wstring& key, const std::wstring& value) {
    if (key == L"dst")
      m_destination = unicast_source(value, host_broadcasts);
  });
}

std::wstring s_link_peer::sender_text(uint32_t source) {
  return std::to_wstring(source & 0xFFu) + L"." + std::to_wstring(source >> 8 & 0xFFu) + L"." +
         std::to_wstring(source >> 16 & 0xFFu) + L"." + std::to_wstring(source >> 24);
}

} // namespace s_core::s_devices
