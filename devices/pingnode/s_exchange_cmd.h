#pragma once
#include <cstddef>
#include <cstdint>

#include "devices/pingnode/command_frame.h"
#include "devices/pingnode/frame_random.h"
#include "devices/pingnode/input_log_limiter.h"

namespace s_core::s_devices::s_ktrb_network {

// What an exchange object last built or parsed. The program's own numbering;
// the transceiver never sees it.
enum e_exchange_cmd_kind : uint8_t {
  cmd_settings = 0,
  cmd_connect_reply = 1,
  cmd_connect = 2,
  cmd_search_reply = 3,
  cmd_search = 4,
  cmd_change_reply = 5,
  cmd_change = 6,
  cmd_identity_reply = 7,
  cmd_identity = 8,
  cmd_calibration_reply = 9,
  cmd_calibration = 10,
  cmd_keep_alive = 12,
  cmd_invalid = 13,
};

enum class e_cmd_direction : uint8_t { outgoing, incoming };

// Change frame: a new address (sub-command 2) or a user frequency (4 or 8).
struct s_change_request {
  uint8_t ip[4] = {}; // most significant octet first
  uint32_t freq_sub4 = 0;
  uint32_t freq_sub8 = 0;
  uint8_t sub_command = 0;
};

// Identity frame: 0 reads identifier, serial number and MAC; 1 sets the
// identifier, 2 the serial number, 4 the MAC.
struct s_identity_request {
  uint8_t serial[4] = {};
  uint8_t identifier[4] = {};
  uint8_t mac[6] = {};
  uint8_t sub_command = 0;
};

// One command frame under construction (outgoing) or just received
// (incoming). Builders fill the frame ready for the wire; the parser checks a
// datagram and leaves the plain frame readable through body(). What the
// parser logs about a datagram is limited by the clock's minute.
class s_exchange_cmd {
public:
  s_exchange_cmd(e_cmd_direction direction, i_frame_random& random,
                 const i_ms_clock& clock = monotonic_ms_clock());

  // Builders; false when this object only parses. The settings body is the
  // device's 56-byte body; its ping period field is replaced.
  bool build_settings(const uint8_t* body, bool ping, uint16_t period_ms, bool ext_synchro);
  bool build_connect(bool rescan);
  bool build_search();
  bool build_change(const s_change_request& request);
  bool build_identity(const s_identity_request& request);
  bool build_calibration(bool with_value, uint16_t value);
  bool build_keep_alive();

  // True when the datagram is a command reply with a good checksum. Anything
  // not 64 bytes long or not starting with 0xFF is silently not a frame.
  bool parse(const uint8_t* data, size_t size);
  // Writes the counts of parse lines left out, once their minute is over.
  void flush_logs();

  // The connect frame names where its reply hides the key; the requester
  // picks a new position and hands it to its incoming object too.
  uint8_t new_reply_key_pos();
  void set_reply_key_pos(uint8_t position);
  uint8_t reply_key_pos() const { return m_reply_key_pos; }

  const uint8_t* frame() const { return m_frame; }
  const uint8_t* body() const { return m_frame + cmd_body_offset; }
  e_exchange_cmd_kind kind() const { return m_kind; }
  uint8_t key() const { return m_key; }

private:
  bool begin(uint8_t type);
  void fill(size_t first, size_t last);
  bool finish(e_exchange_cmd_kind kind);
  uint8_t filler();

  uint8_t m_frame[cmd_frame_size] = {};
  e_exchange_cmd_kind m_kind = cmd_invalid;
  uint8_t m_reply_key_pos = 0;
  uint8_t m_key = 0;
  e_cmd_direction m_direction;
  i_frame_random& m_random;
  s_input_log_limiter m_unknown_type_log;
  s_input_log_limiter m_checksum_log;
};

} // namespace s_core::s_devices::s_ktrb_network
