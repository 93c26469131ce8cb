/*
 * Converts between dotted IPv4 text and the 32-bit values the LAN link stores. read_destination
 * narrows the wide text to ASCII and lets inet_pton judge it, and parse_destination falls back to
 * the limited broadcast. source_value and dotted_text read the stored address bytes one by one, so
 * their results do not depend on host byte order.
 */
#include "links/ipwire/lan_address.h"

#include <arpa/inet.h>

#include <cstdio>

namespace s_core::s_io {

bool read_destination(const std::wstring& text, uint32_t& address) {
  constexpr size_t max_dotted = 15;
  if (text.empty() || text.size() > max_dotted)
    return false;
  char narrow[max_dotted + 1] = {};
  for (size_t i = 0; i < text.size(); ++i) {
    // Only printable ASCII from 0x20 to 0x7e passes. Any other wide character would turn into a
    // different byte when cast to char.
    if (text[i] < 0x20 || text[i] > 0x7e)
      return false;
    narrow[i] = char(text[i]);
  }
  in_addr read{};
  if (::inet_pton(AF_INET, narrow, &read) != 1)
    return false;
  address = read.s_addr;
  return true;
}

uint32_t parse_destination(const std::wstring& text) {
  uint32_t address = INADDR_BROADCAST;
  return read_destination(text, address) ? address : INADDR_BROADCAST;
}

uint32_t source_value(const in_addr& address) {
  const auto* b = reinterpret_cast<const uint8_t*>(&address.s_addr);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::wstring dotted_text(uint32_t network_order) {
  const auto* b = reinterpret_cast<const uint8_t*>(&network_order);
  wchar_t text[16];
  // b[0] is the first octet in network order. Sixteen wide characters hold the longest form plus
  // its terminator.
  std::swprintf(text, 16, L"%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

} // namespace s_core::s_io
