#pragma once
#include <cstdint>
#include <string>

#include "shared/copy_obj.h"
#include "shared/s_echo_point.h"
#include "shared/s_table_restore_echodata.h"
#include "shared/tpl_buff_dynamic_resize.h"

// Payloads of the echo sounder: echo lines, its configuration, search and
// service replies, marks and the sharing server's state.
namespace s_core::s_data {

// SC1n, n = channel: one compressed echo line of a sounder channel. The
// settings fields are those in force for the ping.
struct s_sounder_struct {
  std::wstring source_id;
  tpl_buff_dynamic_resize<uint16_t> samples; // amplitudes 0 to 1023
  s_sounder::s_table_restore_echodata restore;
  uint32_t serial_number = 0;
  uint16_t reserved_word = 0;
  uint16_t range = 5; // metres; the restored line has range x 100 points
  uint8_t power = 0;  // e_power_state
  uint8_t tvg = 0;    // e_tvg_sd_state
  uint8_t gain = 15;  // step 0 to 15
  uint8_t amp_12db = 1;
  uint32_t channel = 1; // 1 HF, 0 LF
};

// TC1n: one compressed echo line of a trawl transducer.
struct s_trawl_struct {
  std::wstring source_id;
  tpl_buff_dynamic_resize<uint16_t> samples;
  s_sounder::s_table_restore_echodata restore;
  uint32_t serial_number = 0;
  uint32_t transducer = 1;     // 0 upper, 1 lower
  uint16_t range = 5;          // metres
  uint8_t tvg = 0;             // e_tvg_tr_state
  uint8_t transducer_gain = 1; // e_gain_trawl_state
  uint8_t gain = 1;            // step 0 to 15
  uint8_t amp_12db = 0;
};

// "CFS1": a transceiver's configuration; also the sounder device's own record.
struct s_cfg_sounder_struct {
  double sha = 0; // thermistor Steinhart-Hart coefficients
  double shb = 0;
  double shc = 0;
  uint32_t sensor_type = 0;
  uint8_t reserved[4] = {};
  std::wstring source_id;
  uint32_t serial_number = 0;
  uint32_t lf_frequency = 50000;  // Hz
  uint32_t hf_frequency = 200000; // Hz
  uint16_t version = 0;
  uint16_t crc = 0;
  uint8_t type_code = 0;
  uint32_t reserved_word = 0;
  uint32_t lf_channel_kind = 0; // 0 absent, 1 present, 2 second variant
  uint32_t hf_channel_kind = 0;
  uint32_t trawl_type = 0; // 0 to 4
};

// "SSN1": one transceiver that answered a search.
struct s_search_sounder_struct : copy_obj {
  virtual ~s_search_sounder_struct() = default;
  s_search_sounder_struct() = default;
  s_search_sounder_struct(const s_search_sounder_struct&) = default;
  s_search_sounder_struct& operator=(const s_search_sounder_struct&) = default;

  std::wstring source_id;
  uint8_t mac[6] = {};
  uint8_t ip[4] = {}; // network order
  std::wstring link_port;
  std::wstring link_params;
  uint32_t serial_number = 0;
  uint32_t lf_frequency = 50000;
  uint32_t hf_frequency = 200000;
  uint16_t version = 0;
  uint16_t crc = 0;
  uint32_t reply_code = 0;
  uint8_t type_code = 0;
};

// "SCN1": reply to a settings change.
struct s_chgset_sounder_struct : copy_obj {
  virtual ~s_chgset_sounder_struct() = default;
  s_chgset_sounder_struct() = default;
  s_chgset_sounder_struct(const s_chgset_sounder_struct&) = default;
  s_chgset_sounder_struct& operator=(const s_chgset_sounder_struct&) = default;

  uint8_t ip[4] = {};
  uint32_t serial_number = 0;
  uint32_t lf_frequency = 50000;
  uint32_t hf_frequency = 200000;
};

// "SIS1": identity reply.
struct s_id_sn_sounder_struct : copy_obj {
  virtual ~s_id_sn_sounder_struct() = default;
  s_id_sn_sounder_struct() = default;
  s_id_sn_sounder_struct(const s_id_sn_sounder_struct&) = default;
  s_id_sn_sounder_struct& operator=(const s_id_sn_sounder_struct&) = default;

  uint8_t mac[6] = {};
  uint8_t reserved[2] = {};
  uint32_t serial_number = 0;
  uint32_t transceiver_id = 0;
};

// "SSR1": a station asks for the sharing server's state.
struct s_server_state_request_struct {
  uint32_t word = 0;
};

// "SSS1": the application's working state.
struct s_server_state_struct {
  uint32_t state = 0;
  uint32_t mode = 0; // 1 embedded display, 2 own program
  uint8_t gate = 0;
  uint8_t remote = 0; // 1 when relayed by a sharing client; never shared again
  uint8_t last_byte = 1;
};

// "RSP1": a mark on an echogram.
struct s_request_set_point_struct {
  s_echo_point point;
  std::wstring text;
  std::wstring channel_id; // device id of the channel
  uint32_t channel_index = 1;
  uint32_t word = 0; // 0 sounder panel, 1 trawl panel
  uint8_t store = 0; // 1: recorder and player keep the mark; not archived
};

} // namespace s_core::s_data
