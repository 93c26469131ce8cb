#pragma once
#include <cstddef>
#include <cstdint>

// Layout of the 64-byte command frame that the PC and a transceiver exchange.
// Bytes 2..61 travel XORed with a key byte; byte 63 is the XOR of those bytes
// before scrambling. Multi-byte numbers are little-endian.
namespace s_core::s_devices::s_ktrb_network {

constexpr size_t cmd_frame_size = 64;
constexpr size_t cmd_body_offset = 4;
constexpr size_t cmd_body_size = 56;
constexpr size_t cmd_scrambled_first = 2;
constexpr size_t cmd_scrambled_end = 62; // one past the last scrambled byte
constexpr size_t cmd_key_offset = 62;
constexpr size_t cmd_checksum_offset = 63;
constexpr uint8_t cmd_start_byte = 0xFF;

// A connect reply carries its key inside the frame, at this base plus the
// reply key position that went out in the connect frame.
constexpr size_t cmd_reply_key_base = 24;
constexpr uint8_t cmd_reply_key_positions = 36;

// Frame types on the wire (byte 1), fixed by the transceiver.
enum e_cmd_frame_type : uint8_t {
  frame_settings_stop = 0,
  frame_settings_ping = 1,
  frame_connect = 2,
  frame_search = 3,
  frame_change = 4,
  frame_identity = 5,
  frame_calibration = 7,
  frame_keep_alive = 12,
};

// XORs bytes 2..61 with the key and returns the XOR of the plain bytes
// (the checksum), read before the bytes are changed.
uint8_t scramble_cmd_frame(uint8_t* frame, uint8_t key);

// The reverse: XORs bytes 2..61 with the key and returns the XOR of the
// resulting plain bytes.
uint8_t unscramble_cmd_frame(uint8_t* frame, uint8_t key);

inline void put_le16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
  put_le16(p, uint16_t(v));
  put_le16(p + 2, uint16_t(v >> 16));
}
inline uint16_t get_le16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t get_le32(const uint8_t* p) {
  return uint32_t(get_le16(p)) | (uint32_t(get_le16(p + 2)) << 16);
}

} // namespace s_core::s_devices::s_ktrb_network
