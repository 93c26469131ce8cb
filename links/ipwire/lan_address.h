#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace s_core::s_io {

// Destination of a LAN link: dotted IPv4 text to the address as stored in a
// socket address (network byte order). False for anything that is not a
// plain dotted quad of at most 15 characters.
bool read_destination(const std::wstring& text, uint32_t& address);
// The same, with the limited broadcast 255.255.255.255 for text that is not
// an address.
uint32_t parse_destination(const std::wstring& text);

// The source value handed to receive subscribers and used as the routing key:
// the four address bytes in network order read as a little-endian number, so
// 192.168.0.10 gives 167815360 on every host.
uint32_t source_value(const in_addr& address);

// Dotted text of an address in network byte order.
std::wstring dotted_text(uint32_t network_order);

} // namespace s_core::s_io
