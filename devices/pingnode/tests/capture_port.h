/*
 * Provides a test double for the command port that keeps every frame the control writes,
 * unscrambled, and notes whether all their checksums matched. feed_echo builds one echo frame with
 * a chosen settings sequence number and passes it through the control's datagram path, returning
 * its result.
 */
#pragma once
#include <array>
#include <cstring>
#include <vector>

#include "devices/pingnode/s_sounder_control.h"
#include "devices/pingnode/tests/recording_sink.h"
#include "tests/support/echo_frame_writer.h"

namespace s_core::s_devices::s_ktrb_network {

// Records every command frame the control writes, unscrambled.
class s_capture_port final : public i_cmd_port {
public:
  using s_frame = std::array<uint8_t, cmd_frame_size>;

  bool is_open() override { return open; }
  void write(const uint8_t* frame, size_t size) override {
    s_frame plain{};
    // A frame of any other size is still recorded, but as all zeros.
    if (size == cmd_frame_size) {
      std::memcpy(plain.data(), frame, size);
      // Once any frame's unscrambled checksum fails to match, checksums_good stays false for the
      // rest of the test.
      checksums_good = checksums_good && unscramble_cmd_frame(plain.data(), plain[cmd_key_offset]) ==
                                             plain[cmd_checksum_offset];
    }
    frames.push_back(plain);
  }

  // Byte 1 of the plain frame holds the frame type; at() throws when i is past the recorded
  // frames.
  uint8_t type(size_t i) const { return frames.at(i)[1]; }
  const uint8_t* body(size_t i) const { return frames.at(i).data() + cmd_body_offset; }
  uint8_t sequence(size_t i) const { return body(i)[body::sequence]; }
  uint16_t period_field(size_t i) const { return get_le16(body(i) + body::ping_period); }

  bool open = true;
  bool checksums_good = true;
  std::vector<s_frame> frames;
};

// Feeds one whole echo frame carrying this settings sequence number.
inline e_rx_result feed_echo(s_sounder_control& control, uint8_t sequence, i_echo_sink& sink) {
  // Each ping's frame its own, as a real sea's echoes are.
  static uint32_t pings = 0;
  s_test::s_fake_echo_line line;
  line.unused_trailer = ++pings;
  line.channel0 = {1, 2, 3};
  line.channel1 = {4, 5, 6};
  line.trailer.sequence = sequence;
  const std::vector<uint8_t> frame = s_test::write_echo_frame(line);
  return control.on_datagram(frame.data(), frame.size(), sink);
}

} // namespace s_core::s_devices::s_ktrb_network
