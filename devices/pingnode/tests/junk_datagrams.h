#pragma once
#include <cstdint>
#include <vector>

#include "devices/pingnode/command_frame.h"
#include "tests/support/echo_frame_writer.h"

namespace s_core::s_devices::s_ktrb_network {

// What a stray sender on the LAN may throw at the sounder's port, one
// datagram of each kind that the receive path drops with a log line: a reply
// of no known type, a reply with a wrong checksum, an echo header too short
// for a trailer, data without a frame start, a frame with a broken end
// marker, and a whole frame under a settings number that was never sent.
inline std::vector<std::vector<uint8_t>> junk_datagrams(uint8_t unknown_sequence) {
  std::vector<std::vector<uint8_t>> junk;
  std::vector<uint8_t> reply(cmd_frame_size, 0);
  reply[0] = cmd_start_byte;
  reply[1] = 6;
  junk.push_back(reply);
  reply[1] = frame_search;
  reply[cmd_checksum_offset] = 1; // the plain bytes sum to 0
  junk.push_back(reply);
  std::vector<uint8_t> header(echo_header_size);
  s_test::write_echo_header(header.data(), 5);
  junk.push_back(header);
  junk.push_back({1, 2, 3, 4, 5, 6, 7, 8, 9});
  s_test::s_fake_echo_line line;
  line.channel1 = {1, 2};
  line.trailer.sequence = unknown_sequence;
  junk.push_back(s_test::write_echo_frame(line));
  junk.back().back() = 0;
  junk.push_back(s_test::write_echo_frame(line));
  return junk;
}

} // namespace s_core::s_devices::s_ktrb_network
