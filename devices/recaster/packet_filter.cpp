/*
 * Reads the converter's settings from its device node. Each "packs" child resets the disabled flag
 * from its "to" property and appends every "packet" id that make_packet_filter_entry accepts.
 */
#include "devices/recaster/packet_filter.h"

namespace s_core::s_devices {

s_recaster_config read_recaster_config(const s_config_node& device) {
  s_recaster_config config;
  for (const s_config_node& packs : device.children) {
    if (packs.name != L"packs")
      continue;
    config.disabled = packs.get_prop(L"to") != L"nmea";
    for (const s_config_node& packet : packs.children) {
      s_packet_filter_entry entry{};
      if (packet.name == L"packet" && make_packet_filter_entry(packet.get_prop(L"id"), entry))
        config.filter.push_back(entry);
    }
  }
  return config;
}

} // namespace s_core::s_devices
