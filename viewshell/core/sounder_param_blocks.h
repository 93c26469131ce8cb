#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "devices/pingnode/sounder_param_table.h"
#include "shared/i_device.h"
#include "shared/s_variant.h"

// The byte blocks that carry a setting to the sounder device: little-endian
// integers, unused bytes zero. The channel index is 0 for the LF channel and
// 1 for the HF channel.
namespace s_core {

// 0-3 channel, 4 value, 5-7 zero.
std::array<uint8_t, 8> channel_byte_block(uint32_t channel, uint8_t value);
// 0-3 channel, 4-7 value.
std::array<uint8_t, 8> channel_word_block(uint32_t channel, uint32_t value);
// 0-3 channel, 4 up flag (0 for a sounder channel), 5 zero, 6-7 range.
std::array<uint8_t, 8> range_block(uint32_t channel, bool up, uint16_t range);
// 0-3 channel, 4 up flag (1 upper, 0 lower transducer), 5-7 zero, 8-11 state.
std::array<uint8_t, 12> trawl_word_block(uint32_t channel, bool up, uint32_t state);
// 0-3 value.
std::array<uint8_t, 4> word_block(uint32_t value);

using s_devices::s_ktrb_network::e_sounder_param;
using s_devices::s_ktrb_network::sounder_param;

// The name the device knows a parameter by.
constexpr const wchar_t* param_name(e_sounder_param id) {
  return sounder_param(id).name;
}

// Gives the device one block parameter; true when it took it. A block of
// another size than the device expects does not compile.
template <e_sounder_param P, size_t N>
bool set_block_param(s_devices::i_device* device, std::array<uint8_t, N> block) {
  static_assert(sounder_param(P).kind == var_blob && sounder_param(P).size == N,
                "the block has the size the device expects");
  s_variant value;
  value.set_blob_ref(block.data(), uint32_t(N));
  return device->set_param(param_name(P), &value);
}

} // namespace s_core
