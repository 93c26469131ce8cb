/*
 * Turns a named tuner request and its variant value into an s_tuner_request, and builds the frame
 * that a connect reply releases. read_tuner_request resets the output and serves "search" and
 * "get_id" itself. Every other name is looked up in a table of fixed-size block requests, whose
 * reader fills either the identity fields or the follow-up. For a connect action the caller keeps
 * the follow-up and later passes it to build_follow_up, which maps an IP change, a user frequency
 * or a calibration onto change or calibration frames of s_exchange_cmd.
 */
#include "devices/pingnode/tuner_request.h"

#include <cstring>
#include <string_view>

#include "shared/s_variant.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

// Sub-commands of the identity and change frames.
constexpr uint8_t identity_read = 0;
constexpr uint8_t identity_set_id = 1;
constexpr uint8_t identity_set_serial = 2;
constexpr uint8_t identity_set_mac = 4;
constexpr uint8_t change_ip_address = 2;
constexpr uint8_t change_lf_frequency = 4;
constexpr uint8_t change_hf_frequency = 8;

// Where the selector and the calibration flag sit in their 16-byte blocks.
constexpr size_t selector_at = 13;

// A missing variant gives null, as does any null answer from blob for the asked size; callers
// treat null as bad_value.
const uint8_t* block(const s_variant* value, uint32_t size) {
  return value ? static_cast<const uint8_t*>(value->blob(size)) : nullptr;
}

// An absent variant and an empty one count alike, so "get_id" and "search" accept either.
bool no_value(const s_variant* value) {
  return !value || value->kind == var_empty;
}

// Sets only the action and the follow-up kind; each table reader fills the follow-up data
// afterwards, on an output already reset by read_tuner_request.
void connect(s_tuner_request& r, s_follow_up::e_kind kind) {
  r.action = s_tuner_request::e_action::connect;
  r.follow_up.kind = kind;
}

void identity(s_tuner_request& r, uint8_t sub_command) {
  r.action = s_tuner_request::e_action::identity;
  r.identity.sub_command = sub_command;
}

// One table row: the exact request name, the block size handed to block(), and the reader run on
// the bytes once that size is accepted.
struct s_block_request {
  const wchar_t* name;
  uint32_t size;
  void (*read)(const uint8_t* block, s_tuner_request& out);
};

// Requests whose value is a block of one exact size; bytes not read are the
// caller's reserve.
constexpr s_block_request block_requests[] = {
    {L"rescan_trawl_type", 12,
     [](const uint8_t*, s_tuner_request& r) { connect(r, s_follow_up::config_report); }},
    {L"change_ip", 16,
     [](const uint8_t* b, s_tuner_request& r) {
       connect(r, s_follow_up::change_ip);
       // The four address bytes are copied in block order, first octet first, as s_follow_up::ip
       // expects.
       std::memcpy(r.follow_up.ip, b, sizeof r.follow_up.ip);
     }},
    {L"change_mac", 20,
     [](const uint8_t* b, s_tuner_request& r) {
       identity(r, identity_set_mac);
       std::memcpy(r.identity.mac, b, sizeof r.identity.mac);
     }},
    {L"change_user_freq", 16,
     [](const uint8_t* b, s_tuner_request& r) {
       connect(r, s_follow_up::change_user_freq);
       // The frequency is the little-endian value of bytes 0 to 3, and byte 13 picks the band;
       // build_follow_up sends LF for 0 and HF for anything else.
       r.follow_up.frequency = get_le32(b);
       r.follow_up.selector = b[selector_at];
     }},
    {L"callibrate_termistor", 16,
     [](const uint8_t* b, s_tuner_request& r) {
       connect(r, s_follow_up::calibrate);
       // Only bytes 0 and 1 hold the value; a zero flag at byte 13 asks for calibration without
       // it.
       r.follow_up.calibration_value = get_le16(b);
       r.follow_up.calibration_flag = b[selector_at];
     }},
    {L"set_id", 4,
     [](const uint8_t* b, s_tuner_request& r) {
       identity(r, identity_set_id);
       std::memcpy(r.identity.identifier, b, sizeof r.identity.identifier);
     }},
    {L"set_sn", 4,
     [](const uint8_t* b, s_tuner_request& r) {
       identity(r, identity_set_serial);
       std::memcpy(r.identity.serial, b, sizeof r.identity.serial);
     }},
};

} // namespace

e_request_read read_tuner_request(const wchar_t* name, const s_variant* value, s_tuner_request& out) {
  // Resetting first keeps no field of an earlier request in a reused record; a null name becomes
  // an empty view, which matches no entry and ends in unknown_name.
  out = {};
  const std::wstring_view n = name ? name : L"";
  // The search block (four zero bytes from the configuration utility) says
  // nothing; callers that pass no value are served the same.
  if (n == L"search") {
    out.action = s_tuner_request::e_action::search;
    return no_value(value) || block(value, 4) ? e_request_read::ok : e_request_read::bad_value;
  }
  if (n == L"get_id") {
    identity(out, identity_read);
    return no_value(value) ? e_request_read::ok : e_request_read::bad_value;
  }
  // The scan is linear and the first row with an equal name wins; a name that matches but has a
  // block of the wrong size is refused, not passed on to a later row.
  for (const s_block_request& r : block_requests) {
    if (n != r.name)
      continue;
    const uint8_t* b = block(value, r.size);
    if (!b)
      return e_request_read::bad_value;
    r.read(b, out);
    return e_request_read::ok;
  }
  return e_request_read::unknown_name;
}

bool build_follow_up(s_exchange_cmd& out, const s_follow_up& follow_up) {
  s_change_request change;
  switch (follow_up.kind) {
  case s_follow_up::change_ip:
    std::memcpy(change.ip, follow_up.ip, sizeof change.ip);
    change.sub_command = change_ip_address;
    return out.build_change(change);
  case s_follow_up::change_user_freq:
    // Example: selector 1 and frequency 200000 give sub-command 8 with freq_sub8 = 200000;
    // selector 0 gives sub-command 4 with freq_sub4.
    if (follow_up.selector != 0) {
      change.sub_command = change_hf_frequency;
      change.freq_sub8 = follow_up.frequency;
    } else {
      change.sub_command = change_lf_frequency;
      change.freq_sub4 = follow_up.frequency;
    }
    return out.build_change(change);
  case s_follow_up::calibrate:
    return out.build_calibration(follow_up.calibration_flag != 0, follow_up.calibration_value);
  // none and config_report reach here and build nothing.
  default: return false;
  }
}

} // namespace s_core::s_devices::s_ktrb_network
