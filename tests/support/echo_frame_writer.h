#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/pingnode/echo_frame.h"

namespace s_core::s_test {

// One echo line as a transceiver would send it.
struct s_fake_echo_line {
  std::vector<uint16_t> channel0; // amplitudes 0..1023 of the LF (or trawl) channel
  std::vector<uint16_t> channel1; // amplitudes of the HF channel
  uint16_t spare_bits = 0;        // set into bits 10..14 of every word, which receivers ignore
  // The trailer's three unused bytes (the low 24 bits), which receivers
  // ignore: a fake that sends one line again and again counts its pings
  // here, so that no two of its frames are the same byte for byte, as no
  // two echoes of a real sea are.
  uint32_t unused_trailer = 0;
  s_devices::s_ktrb_network::s_echo_trailer trailer;
};

// The whole frame: header, the two channels' words alternating while both
// have samples, trailer with its end marker.
std::vector<uint8_t> write_echo_frame(const s_fake_echo_line& line);

// Writes a ping's number into the trailer's unused bytes of a whole frame,
// or of the last of its datagrams (the trailer ends both; at least 16 bytes):
// the same frame sent again, each time another ping's.
void set_unused_trailer(std::vector<uint8_t>& frame_end, uint32_t ping);

// A frame header with any length, for frames a transceiver should never send.
void write_echo_header(uint8_t* out, uint32_t length);

// Cuts a byte sequence into datagrams of at most `size` bytes.
std::vector<std::vector<uint8_t>> split_datagrams(const std::vector<uint8_t>& bytes, size_t size);

} // namespace s_core::s_test
