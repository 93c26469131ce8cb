#pragma once
#include <cstdint>
#include <string>

namespace s_core::s_devices {

// One packet-store subscription made from a configured packet id: the store
// delivers a packet when (mask AND type) = (mask AND value).
struct s_packet_filter_entry {
  uint32_t value;
  uint32_t mask;

  bool matches(uint32_t type) const { return (mask & value) == (mask & type); }
};

// A configured packet id of one to four letters: "TPW" selects every type that
// begins with those letters, "TPW1" that type alone. Each letter contributes
// its low 8 bits; letters after the fourth are ignored. An empty id selects
// nothing (false).
bool make_packet_filter_entry(const std::wstring& id, s_packet_filter_entry& entry);

} // namespace s_core::s_devices
