/*
 * Turns each `samples` child of a device configuration node into a play descriptor, in
 * configuration order, skipping every other child and holding the sampled id to 0 through 127.
 */
#include "devices/echodeck/player_config.h"

#include <cwchar>

namespace s_core::s_devices {

std::vector<s_play_sample> read_player_config(const s_config_node& device) {
  std::vector<s_play_sample> out;
  for (const s_config_node& child : device.children) {
    if (child.name != L"samples")
      continue;
    s_play_sample s;
    s.name = child.get_prop(L"name");
    s.ext = child.get_prop(L"ext");
    // The usual decimal conversion: no digits give 0.
    const long id = std::wcstol(child.get_prop(L"sampled").c_str(), nullptr, 10);
    // An id outside the range, such as 200 or -1, becomes 0 instead of being cut down to a byte.
    s.sampled = id >= 0 && id <= 127 ? uint8_t(id) : 0;
    out.push_back(std::move(s));
  }
  return out;
}

} // namespace s_core::s_devices
