#include "devices/recaster/packet_filter.h"

#include <algorithm>

namespace s_core::s_devices {

bool make_packet_filter_entry(const std::wstring& id, s_packet_filter_entry& entry) {
  const size_t letters = std::min<size_t>(id.size(), 4);
  if (letters == 0)
    return false;
  entry = {0, 0};
  for (size_t i = 0; i < letters; ++i) {
    const unsigned shift = 24 - 8 * static_cast<unsigned>(i);
    entry.value |= (static_cast<uint32_t>(id[i]) & 0xffu) << shift;
    entry.mask |= 0xffu << shift;
  }
  return true;
}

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
