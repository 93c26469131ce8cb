/*
 * Both functions XOR bytes 2..61 with the key and return the XOR of the plain bytes. scramble
 * reads each byte before changing it and unscramble reads it after, so the sender's result can
 * serve as the checksum that the receiver's result is compared with.
 */
#include "devices/pingnode/command_frame.h"

namespace s_core::s_devices::s_ktrb_network {

uint8_t scramble_cmd_frame(uint8_t* frame, uint8_t key) {
  uint8_t sum = 0;
  for (size_t i = cmd_scrambled_first; i < cmd_scrambled_end; ++i) {
    sum ^= frame[i];
    frame[i] ^= key;
  }
  return sum;
}

uint8_t unscramble_cmd_frame(uint8_t* frame, uint8_t key) {
  uint8_t sum = 0;
  for (size_t i = cmd_scrambled_first; i < cmd_scrambled_end; ++i) {
    frame[i] ^= key;
    sum ^= frame[i];
  }
  return sum;
}

} // namespace s_core::s_devices::s_ktrb_network
