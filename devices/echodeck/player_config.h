#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shared/config_records.h"

// What the record player's configuration says: one `samples` element per
// kind of record file it plays,
//
//   <samples name ext sampled/>
//
// the group name its files carry in their header, their extension, and the
// id of the tracked sample whose index entries are played step by step.
namespace s_core::s_devices {

struct s_play_sample {
  std::wstring name;
  std::wstring ext;
  uint8_t sampled = 0; // 0 to 127; anything else reads as 0
};

// The descriptors of a device element, in configuration order.
std::vector<s_play_sample> read_player_config(const s_config_node& device);

} // namespace s_core::s_devices
