#include "tests/support/reply_frame.h"

#include "devices/pingnode/command_frame.h"

namespace s_core::s_test {

using namespace s_devices::s_ktrb_network;

void seal_reply_frame(uint8_t* frame, uint8_t type, uint8_t key, size_t key_at) {
  frame[0] = cmd_start_byte;
  frame[1] = type;
  // A key carried inside the frame scrambles its own zero byte into itself.
  frame[key_at] = 0;
  frame[cmd_checksum_offset] = scramble_cmd_frame(frame, key);
  frame[cmd_key_offset] = key_at == cmd_key_offset ? key : uint8_t(key ^ 0x5A);
}

} // namespace s_core::s_test
