#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace s_core::s_devices::s_ktrb_network {

// The echo frames a device took lately, by a fingerprint of their bytes.
// No field of a frame counts the pings (its trailer numbers the settings),
// but a real sea never echoes the same samples twice: a frame byte for byte
// the same as one taken is a frame sent again, however it came. The window
// is fixed: a frame taken longer ago than `window` frames is forgotten.
class s_recent_frames {
public:
  static constexpr size_t window = 1024;

  static uint64_t fingerprint(const uint8_t* data, size_t size);

  // Whether a frame of this fingerprint was taken within the window.
  bool taken(uint64_t print) const;
  // A frame taken: it joins the window, pushing the oldest out when full.
  void take(uint64_t print);

private:
  std::array<uint64_t, window> m_prints{};
  size_t m_count = 0;
  size_t m_next = 0;
};

} // namespace s_core::s_devices::s_ktrb_network
