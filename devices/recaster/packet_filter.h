#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config_records.h"

namespace s_core::s_devices {

// One subscription of the converter: the packet store delivers a packet when
// (mask AND type) = (mask AND value).
struct s_packet_filter_entry {
  uint32_t value;
  uint32_t mask;
};

// A configured packet id of one to four letters: "TPW" selects every type that
// begins with those letters, "TPW1" that type alone. Each letter contributes
// its low 8 bits; letters after the fourth are ignored. An empty id selects
// nothing (false).
bool make_packet_filter_entry(const std::wstring& id, s_packet_filter_entry& entry);

// What the converter reads of its device element: every "packs" child names a
// destination ("to"; only "nmea" converts, the last "packs" decides) and lists
// "packet" children whose ids add up to the filter.
struct s_recaster_config {
  bool disabled = false;
  std::vector<s_packet_filter_entry> filter;
};

s_recaster_config read_recaster_config(const s_config_node& device);

} // namespace s_core::s_devices
