#pragma once
#include <ifaddrs.h>

#include <string>
#include <vector>

namespace s_core::s_io {

// Broadcast addresses of the host's IPv4 interfaces as dotted text, in the
// order the system lists them; loopback and interfaces without a broadcast
// address are left out.
std::vector<std::wstring> broadcast_texts(const ifaddrs* list);

// The same for the running host (empty when the list cannot be read).
std::vector<std::wstring> host_broadcast_texts();

} // namespace s_core::s_io
