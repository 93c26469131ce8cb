/*
 * Builds the bytes of fake transceiver echo frames: a header holding the length, the two channels'
 * samples as little-endian 16-bit words interleaved, then a trailer written at its named offsets
 * and closed by an end marker. split_datagrams cuts a frame into datagram payloads, and
 * set_unused_trailer restamps a frame, or its last datagram, so that repeated sends differ.
 */
#include "tests/support/echo_frame_writer.h"

#include <algorithm>

namespace s_core::s_test {

using namespace s_devices::s_ktrb_network;

namespace {

// Only the low 24 bits of value are stored, least significant byte first, and the top byte is
// dropped: 0x12345678 gives the bytes 78 56 34.
void put_unused_trailer(uint8_t* trailer, uint32_t value) {
  for (size_t i = 0; i < 3; ++i)
    trailer[trailer_unused + i] = uint8_t(value >> (8 * i));
}

} // namespace

// The trailer ends both a whole frame and its last datagram, so counting back echo_trailer_size
// bytes from the end finds it in either; frame_end must hold at least that many bytes.
void set_unused_trailer(std::vector<uint8_t>& frame_end, uint32_t ping) {
  put_unused_trailer(frame_end.data() + frame_end.size() - echo_trailer_size, ping);
}

void write_echo_header(uint8_t* out, uint32_t length) {
  out[0] = out[1] = 0xFF;
  put_le32(out + echo_length_offset, length);
  out[6] = out[7] = 0xFE;
}

std::vector<uint8_t> write_echo_frame(const s_fake_echo_line& line) {
  const size_t words = line.channel0.size() + line.channel1.size();
  // The length counts two bytes per sample word plus echo_min_length, the fixed part after the
  // samples where the trailer goes; the vector adds the header on top, so 3 + 2 samples give 10 +
  // echo_min_length.
  const uint32_t length = uint32_t(words * 2 + echo_min_length);
  std::vector<uint8_t> frame(length + echo_header_size);
  write_echo_header(frame.data(), length);
  // Keeping only bits 10..14 stops spare_bits from reaching the amplitude bits or the channel bit.
  const uint16_t spare = uint16_t(line.spare_bits & 0x7C00);
  uint8_t* out = frame.data() + echo_header_size;
  // Each word joins the masked amplitude, the spare bits and the channel flag; out moves past it,
  // so after the loop it points at the trailer.
  auto put = [&](uint16_t amplitude, uint16_t channel) {
    put_le16(out, uint16_t((amplitude & echo_amplitude_mask) | spare | channel));
    out += 2;
  };
  // While both channels have samples their words alternate, then the longer channel's rest follows
  // alone: channel0 {a, b, c} and channel1 {x} give a x b c.
  for (size_t i = 0; i < std::max(line.channel0.size(), line.channel1.size()); ++i) {
    if (i < line.channel0.size())
      put(line.channel0[i], 0);
    if (i < line.channel1.size())
      put(line.channel1[i], echo_channel_bit);
  }
  const s_echo_trailer& t = line.trailer;
  out[trailer_catch] = t.catch_sensors;
  out[trailer_sequence] = t.sequence;
  put_le16(out + trailer_depth, uint16_t(t.trawl_depth));
  put_le16(out + trailer_temperature, uint16_t(t.trawl_temperature));
  put_le16(out + trailer_status, t.status);
  put_le16(out + trailer_thermistor, t.thermistor);
  out[trailer_transducer] = t.transducer;
  put_unused_trailer(out, line.unused_trailer);
  out[trailer_end_marker] = 0xFC;
  out[trailer_end_marker + 1] = 0xFD;
  return frame;
}

std::vector<std::vector<uint8_t>> split_datagrams(const std::vector<uint8_t>& bytes, size_t size) {
  std::vector<std::vector<uint8_t>> parts;
  // Every part gets size bytes and the last gets what is left: 10 bytes at size 4 give parts of 4,
  // 4 and 2. Empty input gives no parts.
  for (size_t at = 0; at < bytes.size(); at += size) {
    const size_t n = std::min(size, bytes.size() - at);
    parts.emplace_back(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + n));
  }
  return parts;
}

} // namespace s_core::s_test
