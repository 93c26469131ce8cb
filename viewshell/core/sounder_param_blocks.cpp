/*
 * Builds the fixed-size byte blocks that set_block_param hands to the sounder device. Each builder
 * zero-fills its array, so bytes it does not write stay 0, and then writes the channel index and
 * the value at fixed offsets through the two little-endian helpers.
 */
#include "viewshell/core/sounder_param_blocks.h"

namespace s_core {
namespace {

void put_le16(uint8_t* at, uint16_t v) {
  // Low byte first: 0x1234 is stored as 0x34 then 0x12.
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

void put_le32(uint8_t* at, uint32_t v) {
  // For example, channel 1 is written as 01 00 00 00.
  for (int i = 0; i < 4; ++i)
    at[i] = uint8_t(v >> (8 * i));
}

} // namespace

std::array<uint8_t, 8> channel_byte_block(uint32_t channel, uint8_t value) {
  std::array<uint8_t, 8> b{};
  put_le32(&b[0], channel);
  b[4] = value;
  return b;
}

std::array<uint8_t, 8> channel_word_block(uint32_t channel, uint32_t value) {
  std::array<uint8_t, 8> b{};
  put_le32(&b[0], channel);
  put_le32(&b[4], value);
  return b;
}

std::array<uint8_t, 8> range_block(uint32_t channel, bool up, uint16_t range) {
  std::array<uint8_t, 8> b{};
  put_le32(&b[0], channel);
  b[4] = up ? 1 : 0;
  put_le16(&b[6], range);
  return b;
}

std::array<uint8_t, 12> trawl_word_block(uint32_t channel, bool up, uint32_t state) {
  std::array<uint8_t, 12> b{};
  put_le32(&b[0], channel);
  b[4] = up ? 1 : 0;
  put_le32(&b[8], state);
  return b;
}

std::array<uint8_t, 4> word_block(uint32_t value) {
  std::array<uint8_t, 4> b{};
  put_le32(&b[0], value);
  return b;
}

} // namespace s_core
