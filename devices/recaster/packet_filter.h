#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "devices/pingnode/packet_id_filter.h"
#include "shared/config_records.h"

namespace s_core::s_devices {

// What the converter reads of its device element: every "packs" child names a
// destination ("to"; only "nmea" converts, the last "packs" decides) and lists
// "packet" children whose ids add up to the filter.
struct s_recaster_config {
  bool disabled = false;
  std::vector<s_packet_filter_entry> filter;
};

s_recaster_config read_recaster_config(const s_config_node& device);

} // namespace s_core::s_devices
