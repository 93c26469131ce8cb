/*
 * Builds and checks the fixed-size command frames exchanged with a transceiver. An outgoing object
 * starts each frame with begin(), writes one command's fields, pads the unused bytes with random
 * filler and seals it in finish(), which advances the rolling key and stores the checksum and the
 * key. An incoming object only parses: it copies a datagram, maps its type to a reply kind and
 * checks the checksum against the key the frame carries. For a connect reply, the key position
 * must be set on the incoming object before the reply is parsed.
 */
#include "devices/pingnode/s_exchange_cmd.h"

#include <cstring>

#include "shared/s_logger.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

// The key rolls upward by a small random step and wraps back low once it
// passes the ceiling, so consecutive frames rarely share a key. The receiver
// reads the key from the frame and depends on none of these values.
constexpr uint32_t key_ceiling = 200;
constexpr uint32_t key_step_bound = 16;
constexpr uint8_t key_wrap_step = 80;

constexpr uint8_t search_name[4] = {'K', 'T', 'R', 'B'};

// Kinds of the replies a transceiver sends, by frame type.
e_exchange_cmd_kind reply_kind(uint8_t type) {
  switch (type) {
  case frame_connect: return cmd_connect_reply;
  case frame_search: return cmd_search_reply;
  case frame_change: return cmd_change_reply;
  case frame_identity: return cmd_identity_reply;
  case frame_calibration: return cmd_calibration_reply;
  default: return cmd_invalid;
  }
}

} // namespace

s_exchange_cmd::s_exchange_cmd(e_cmd_direction direction, i_frame_random& random, const i_ms_clock& clock)
    : m_direction(direction), m_random(random), m_unknown_type_log(clock), m_checksum_log(clock) {
  // Both start at random points; the key starts anywhere in 0..199.
  m_reply_key_pos = uint8_t(m_random.below(cmd_reply_key_positions));
  m_key = uint8_t(m_random.below(key_ceiling));
}

uint8_t s_exchange_cmd::new_reply_key_pos() {
  m_reply_key_pos = uint8_t(m_random.below(cmd_reply_key_positions));
  return m_reply_key_pos;
}

void s_exchange_cmd::set_reply_key_pos(uint8_t position) {
  // Kept inside the frame whatever the caller passes.
  m_reply_key_pos = uint8_t(position % cmd_reply_key_positions);
}

uint8_t s_exchange_cmd::filler() {
  // Filler bytes are drawn from the same 0..199 range as the starting key.
  return uint8_t(m_random.below(key_ceiling));
}

bool s_exchange_cmd::begin(uint8_t type) {
  // An incoming object cannot build, and its kind is left invalid.
  if (m_direction != e_cmd_direction::outgoing) {
    m_kind = cmd_invalid;
    return false;
  }
  // Zeroing first means any byte a builder neither writes nor fills goes out as zero.
  std::memset(m_frame, 0, sizeof m_frame);
  m_frame[0] = cmd_start_byte;
  m_frame[1] = type;
  fill(2, 3);
  fill(60, 61);
  return true;
}

// Bounds are inclusive, so fill(2, 3) writes two bytes.
void s_exchange_cmd::fill(size_t first, size_t last) {
  for (size_t i = first; i <= last; ++i)
    m_frame[i] = filler();
}

bool s_exchange_cmd::finish(e_exchange_cmd_kind kind) {
  // Example: key 195 plus a step of 10 gives 205, which is above the ceiling, so it becomes (205 +
  // 80) & 0xFF = 29. A sum of 200 or less is kept as drawn.
  uint32_t key = m_key + m_random.below(key_step_bound + 1);
  if (key > key_ceiling)
    key = (key + key_wrap_step) & 0xFF;
  m_key = uint8_t(key);
  // The checksum comes from the frame and the new key, and only then is the key byte stored at its
  // offset for the receiver to read.
  m_frame[cmd_checksum_offset] = scramble_cmd_frame(m_frame, m_key);
  m_frame[cmd_key_offset] = m_key;
  m_kind = kind;
  return true;
}

bool s_exchange_cmd::build_settings(const uint8_t* body, bool ping, uint16_t period_ms, bool ext_synchro) {
  if (!body || !begin(ping ? frame_settings_ping : frame_settings_stop))
    return false;
  std::memcpy(m_frame + cmd_body_offset, body, cmd_body_size);
  // The period overwrites bytes 8..9 of the copied body, and bit 15 marks external synchro, so 500
  // ms with it becomes 0x81F4. Bytes 6..7 and 45..55 of the body are then replaced by filler.
  put_le16(m_frame + 8, uint16_t(ext_synchro ? (period_ms | 0x8000) : period_ms));
  fill(6, 7);
  fill(45, 55);
  return finish(cmd_settings);
}

bool s_exchange_cmd::build_connect(bool rescan) {
  if (!begin(frame_connect))
    return false;
  // Byte 4 names where the reply will carry its key, and byte 40 is the rescan flag.
  m_frame[4] = m_reply_key_pos;
  m_frame[40] = rescan ? 1 : 0;
  fill(6, 7);
  fill(41, 59);
  return finish(cmd_connect);
}

bool s_exchange_cmd::build_search() {
  if (!begin(frame_search))
    return false;
  std::memcpy(m_frame + cmd_body_offset, search_name, sizeof search_name);
  fill(8, 59);
  return finish(cmd_search);
}

bool s_exchange_cmd::build_change(const s_change_request& request) {
  if (!begin(frame_change))
    return false;
  // Address at bytes 4..7, frequencies at 12 and 16, sub-command at 20. The gaps 8..11 and 21..59
  // get filler.
  std::memcpy(m_frame + 4, request.ip, sizeof request.ip);
  put_le32(m_frame + 12, request.freq_sub4);
  put_le32(m_frame + 16, request.freq_sub8);
  m_frame[20] = request.sub_command;
  fill(8, 11);
  fill(21, 59);
  return finish(cmd_change);
}

bool s_exchange_cmd::build_identity(const s_identity_request& request) {
  if (!begin(frame_identity))
    return false;
  std::memcpy(m_frame + 4, request.serial, sizeof request.serial);
  std::memcpy(m_frame + 8, request.identifier, sizeof request.identifier);
  std::memcpy(m_frame + 12, request.mac, sizeof request.mac);
  m_frame[18] = request.sub_command;
  fill(19, 59);
  return finish(cmd_identity);
}

bool s_exchange_cmd::build_calibration(bool with_value, uint16_t value) {
  if (!begin(frame_calibration))
    return false;
  m_frame[4] = with_value ? 1 : 0;
  // Without a value, bytes 10..11 keep the zeros from begin().
  if (with_value)
    put_le16(m_frame + 10, value);
  fill(5, 9);
  fill(12, 59);
  return finish(cmd_calibration);
}

bool s_exchange_cmd::build_keep_alive() {
  if (!begin(frame_keep_alive))
    return false;
  fill(cmd_body_offset, cmd_body_offset + cmd_body_size - 1);
  return finish(cmd_keep_alive);
}

bool s_exchange_cmd::parse(const uint8_t* data, size_t size) {
  // Reset first, so every failed parse leaves kind() invalid.
  m_kind = cmd_invalid;
  if (m_direction != e_cmd_direction::incoming || !data || size != cmd_frame_size ||
      data[0] != cmd_start_byte)
    return false;
  std::memcpy(m_frame, data, cmd_frame_size);
  const uint8_t type = m_frame[1];
  const e_exchange_cmd_kind kind = reply_kind(type);
  if (kind == cmd_invalid) {
    m_unknown_type_log.log_f(s_logger::ERROR, L"Unknown type command: recv: '%d'", int(type));
    return false;
  }
  // A connect reply hides its key at the position the last connect frame named, so
  // set_reply_key_pos must match that frame. Every other reply carries it at the fixed key offset.
  const size_t key_at = type == frame_connect ? cmd_reply_key_base + m_reply_key_pos : cmd_key_offset;
  const uint8_t sum = unscramble_cmd_frame(m_frame, m_frame[key_at]);
  // On a mismatch the frame is refused and the line is logged through the limiter, so a flood of
  // bad frames writes only counts.
  if (sum != m_frame[cmd_checksum_offset]) {
    m_checksum_log.log_f(s_logger::ERROR, L"Not corrected checksumm: recv: '%.2X' calc: '%.2X'",
                         unsigned(m_frame[cmd_checksum_offset]), unsigned(sum));
    return false;
  }
  m_kind = kind;
  return true;
}

void s_exchange_cmd::flush_logs() {
  m_unknown_type_log.flush();
  m_checksum_log.flush();
}

} // namespace s_core::s_devices::s_ktrb_network
