#pragma once
#include <cstdint>

#include "devices/pingnode/settings_body.h"
#include "shared/s_variant.h"

// The named parameters the sounder device takes, one row each. The device
// checks and applies a value by its row; the manager sends by the row's name
// and builds the block the row's size fixes.
namespace s_core::s_devices::s_ktrb_network {

enum class e_sounder_param : uint8_t {
  enable_ping,
  enable_frequency,
  set_trawl_mode,
  set_ranges,
  set_power,
  set_tvg,
  set_tvg_trawl,
  set_gain_trawl,
  set_fm,
  set_add_12db,
  set_gain,
  set_velocity,
  set_ext_synchro,
  forced_pingrate,
};

// No settings-body byte.
inline constexpr int8_t no_byte = -1;

struct s_sounder_param_row {
  e_sounder_param id;
  const wchar_t* name;
  uint32_t kind;     // the value's s_variant kind
  uint32_t size;     // bytes of a var_blob value
  bool kind_unknown; // a value of another kind is logged as an unknown name
  uint8_t value_at;  // where the value stands in the blob
  // The settings-body byte the value goes to: channel 0 (LF), channel 1 (HF),
  // and channel 0 of a trawl arrangement for the upper and the lower
  // transducer. A row with trawl bytes but no LF byte takes them whatever the
  // arrangement.
  int8_t lf, hf, trawl_up, trawl_down;
  bool word;           // the value is 16 bits, else one byte
  bool reports_change; // true from the device only when the byte changed
};

namespace param_detail {
constexpr int8_t at(size_t offset) {
  return int8_t(offset);
}
} // namespace param_detail

// The channel is bytes 0-3 of a block; the upper-transducer flag byte 4.
inline constexpr s_sounder_param_row sounder_param_table[] = {
    {e_sounder_param::enable_ping, L"enable_ping", var_uchar, 0, false, 0, no_byte, no_byte, no_byte, no_byte,
     false, false},
    {e_sounder_param::enable_frequency, L"enable_frequency", var_blob, 8, false, 4, no_byte, no_byte, no_byte,
     no_byte, false, false},
    {e_sounder_param::set_trawl_mode, L"set_trawl_mode", var_blob, 4, false, 0,
     param_detail::at(body::ch0_tvg), no_byte, no_byte, no_byte, false, false},
    {e_sounder_param::set_ranges, L"set_ranges", var_blob, 8, false, 6, param_detail::at(body::ch0_range),
     param_detail::at(body::ch1_range), param_detail::at(body::ch0_range),
     param_detail::at(body::lower_range), true, true},
    {e_sounder_param::set_power, L"set_power", var_blob, 8, false, 4, param_detail::at(body::ch0_power),
     param_detail::at(body::ch1_power), no_byte, no_byte, false, false},
    {e_sounder_param::set_tvg, L"set_tvg", var_blob, 8, false, 4, param_detail::at(body::ch0_tvg),
     param_detail::at(body::ch1_tvg), no_byte, no_byte, false, false},
    {e_sounder_param::set_tvg_trawl, L"set_tvg_trawl", var_blob, 12, false, 8, no_byte, no_byte,
     param_detail::at(body::upper_tvg), param_detail::at(body::lower_tvg), false, false},
    {e_sounder_param::set_gain_trawl, L"set_gain_trawl", var_blob, 12, false, 8, no_byte, no_byte,
     param_detail::at(body::upper_gain), param_detail::at(body::lower_gain), false, false},
    {e_sounder_param::set_fm, L"set_fm", var_blob, 8, false, 4, param_detail::at(body::ch0_fm),
     param_detail::at(body::ch1_fm), no_byte, no_byte, false, false},
    {e_sounder_param::set_add_12db, L"set_add_12db", var_blob, 8, false, 4,
     param_detail::at(body::ch0_add_12db), param_detail::at(body::ch1_add_12db),
     param_detail::at(body::trawl_add_12db), param_detail::at(body::trawl_add_12db), false, false},
    {e_sounder_param::set_gain, L"set_gain", var_blob, 8, false, 4, param_detail::at(body::ch0_gain),
     param_detail::at(body::ch1_gain), param_detail::at(body::trawl_gain), param_detail::at(body::trawl_gain),
     false, true},
    {e_sounder_param::set_velocity, L"set_velocity", var_double, 0, true, 0, no_byte, no_byte, no_byte,
     no_byte, false, false},
    {e_sounder_param::set_ext_synchro, L"set_ext_synchro", var_uchar, 0, true, 0, no_byte, no_byte, no_byte,
     no_byte, false, false},
    {e_sounder_param::forced_pingrate, L"forced_pingrate", var_blob, 4, false, 0, no_byte, no_byte, no_byte,
     no_byte, false, false},
};

inline constexpr size_t sounder_param_count = sizeof sounder_param_table / sizeof sounder_param_table[0];

constexpr const s_sounder_param_row& sounder_param(e_sounder_param id) {
  return sounder_param_table[size_t(id)];
}

// Each row stands at its own index, so that sounder_param() finds it.
constexpr bool rows_in_order() {
  for (size_t i = 0; i < sounder_param_count; ++i)
    if (size_t(sounder_param_table[i].id) != i)
      return false;
  return true;
}
static_assert(rows_in_order(), "sounder_param_table rows stand in the order of e_sounder_param");

} // namespace s_core::s_devices::s_ktrb_network
