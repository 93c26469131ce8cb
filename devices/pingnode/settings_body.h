#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "devices/pingnode/command_frame.h"

// The 56-byte settings body the device sends in a settings frame and that
// every echo frame names by its sequence number. Offsets are body offsets.
namespace s_core::s_devices::s_ktrb_network {

using s_settings_body = std::array<uint8_t, cmd_body_size>;

namespace body {
constexpr size_t ping_mode = 0;
constexpr size_t sequence = 1;
constexpr size_t ping_period = 4;
constexpr size_t sample_divisor = 6;
// Channel 0 (LF) block.
constexpr size_t ch0_range = 8; // trawl configuration: upper transducer range
constexpr size_t ch0_fm = 10;   // trawl configuration: bytes 10..11 lower transducer range
constexpr size_t lower_range = 10;
constexpr size_t ch0_gain = 11;
constexpr size_t ch0_tvg = 12; // trawl configuration: trawl mode
constexpr size_t ch0_power = 13;
constexpr size_t ch0_reserved = 14;
constexpr size_t ch0_add_12db = 16; // trawl configuration: upper transducer gain
constexpr size_t upper_gain = 16;
constexpr size_t upper_tvg = 17;
constexpr size_t lower_gain = 18;
constexpr size_t lower_tvg = 19;
constexpr size_t trawl_gain = 20;
constexpr size_t trawl_add_12db = 21;
// Channel 1 (HF) block.
constexpr size_t ch1_range = 32;
constexpr size_t ch1_fm = 34;
constexpr size_t ch1_gain = 35;
constexpr size_t ch1_tvg = 36;
constexpr size_t ch1_power = 37;
constexpr size_t ch1_reserved = 38;
constexpr size_t ch1_add_12db = 40;
} // namespace body

// Two bodies that tell the transceiver the same thing: equal in every byte
// but the sequence number.
inline bool same_settings(const s_settings_body& a, const s_settings_body& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (i != body::sequence && a[i] != b[i])
      return false;
  return true;
}

} // namespace s_core::s_devices::s_ktrb_network
