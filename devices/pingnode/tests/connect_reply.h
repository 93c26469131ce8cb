#pragma once
#include <cstdint>
#include <vector>

#include "devices/pingnode/command_frame.h"
#include "tests/support/reply_frame.h"

namespace s_core::s_devices::s_ktrb_network {

// What a transceiver says about itself in its connect reply.
struct s_reply_fields {
  uint32_t serial = 4711;
  uint8_t type_code = 196;
  uint16_t version = 0x0203;
  uint16_t crc = 0xBEEF;
  uint16_t trawl_word = 0;
};

// A connect reply as the transceiver sends it to the plain connect frame
// (64 bytes): the key hides inside the frame at the position the connect
// frame named.
inline std::vector<uint8_t> connect_reply(const uint8_t* connect, const s_reply_fields& f) {
  std::vector<uint8_t> frame(cmd_frame_size, 0);
  uint8_t* b = frame.data() + cmd_body_offset;
  put_le32(b, f.serial);
  b[4] = f.type_code;
  put_le16(b + 6, f.version);
  put_le16(b + 8, f.crc);
  put_le16(b + 18, f.trawl_word);
  s_test::seal_reply_frame(frame.data(), frame_connect, 0x3C,
                           cmd_reply_key_base + connect[cmd_body_offset] % cmd_reply_key_positions);
  return frame;
}

} // namespace s_core::s_devices::s_ktrb_network
