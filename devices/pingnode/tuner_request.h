#pragma once
#include <cstdint>

#include "devices/pingnode/s_exchange_cmd.h"

namespace s_core {
class s_variant;
}

namespace s_core::s_devices::s_ktrb_network {

// What a connect reply releases: the command of the request that sent the
// connect frame. The transceiver answers a change or a calibration only on a
// connection it has just confirmed.
struct s_follow_up {
  enum e_kind : uint8_t { none = 0, config_report = 1, change_ip = 2, change_user_freq = 3, calibrate = 4 };
  e_kind kind = none;
  uint8_t ip[4] = {}; // in request order, first octet first
  uint32_t frequency = 0;
  uint8_t selector = 0; // 0 LF, else HF
  uint16_t calibration_value = 0;
  uint8_t calibration_flag = 0; // 0: calibrate without a value
};

// One tuner request read from its name and value: a frame that goes out at
// once (search, identity), or a connect frame whose reply releases the
// follow-up.
struct s_tuner_request {
  enum class e_action : uint8_t { search, identity, connect };
  e_action action = e_action::search;
  s_identity_request identity;
  s_follow_up follow_up; // action connect; a configuration report asks for the trawl rescan
};

enum class e_request_read : uint8_t { ok, unknown_name, bad_value };

// Reads a request. Every value but "search"'s and "get_id"'s is a block of
// one exact size; "search" takes no value or a 4-byte block, "get_id" none.
e_request_read read_tuner_request(const wchar_t* name, const s_variant* value, s_tuner_request& out);

// Builds the command frame a connect reply releases for a change or a
// calibration; false for the other kinds, which send nothing.
bool build_follow_up(s_exchange_cmd& out, const s_follow_up& follow_up);

} // namespace s_core::s_devices::s_ktrb_network
