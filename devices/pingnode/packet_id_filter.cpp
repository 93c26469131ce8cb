/*
 * Builds a packet-store filter from the first four letters of an id, with the first letter in the
 * top byte.
 */
#include "devices/pingnode/packet_id_filter.h"

#include <algorithm>

namespace s_core::s_devices {

bool make_packet_filter_entry(const std::wstring& id, s_packet_filter_entry& entry) {
  const size_t letters = std::min<size_t>(id.size(), 4);
  if (letters == 0)
    return false;
  entry = {0, 0};
  for (size_t i = 0; i < letters; ++i) {
    // Letter i fills bits 24-8i; with three letters the low byte's mask stays zero, so any fourth
    // letter matches.
    const unsigned shift = 24 - 8 * static_cast<unsigned>(i);
    entry.value |= (static_cast<uint32_t>(id[i]) & 0xffu) << shift;
    entry.mask |= 0xffu << shift;
  }
  return true;
}

} // namespace s_core::s_devices
