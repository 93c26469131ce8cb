#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "devices/pingnode/sounder_param_table.h"
#include "viewshell/core/s_profile_settings.h"

// Where an applied profile takes each sounder parameter's value from, one
// row for each row of sounder_param_table, in its order: a field of a
// channel's record (HF, or LF without a trawl arrangement), of the trawl
// record (the trawl channel's, or its upper transducer's and then its
// lower's where the parameter tells them apart), or of the settings of every
// sounder (two fields are sent as their sum). A parameter the profile does
// not keep names none. The fields are member pointers: one that is not in
// its record does not compile, a parameter added to the device without a row
// here does not either, and the manager's tests send a profile and compare
// every value with its field.
namespace s_core {

using s_devices::s_ktrb_network::e_sounder_param;

template <class R> struct s_profile_field {
  int64_t (*read)(const R&) = nullptr;
  constexpr explicit operator bool() const { return read != nullptr; }
};

namespace param_profile_detail {
template <class M> struct s_member;
template <class R, class T> struct s_member<T R::*> { using record = R; };
} // namespace param_profile_detail

// The field M of its record, read as a number.
template <auto M> constexpr auto field() {
  using record = typename param_profile_detail::s_member<decltype(M)>::record;
  return s_profile_field<record>{[](const record& r) { return int64_t(r.*M); }};
}

struct s_param_profile_row {
  e_sounder_param id;
  s_profile_field<s_channel_profile> channel{};
  s_profile_field<s_trawl_profile> trawl{};
  s_profile_field<s_trawl_profile> trawl_down{};
  s_profile_field<s_profile_settings> settings[2]{};

  constexpr bool kept() const { return channel || trawl || settings[0]; }
};

inline constexpr s_param_profile_row param_profile_table[] = {
    {.id = e_sounder_param::enable_ping},
    {.id = e_sounder_param::enable_frequency},
    {.id = e_sounder_param::set_trawl_mode, .trawl = field<&s_trawl_profile::trawl_mode>()},
    {.id = e_sounder_param::set_ranges}, // follows the views' ranges
    {.id = e_sounder_param::set_power, .channel = field<&s_channel_profile::power>()},
    {.id = e_sounder_param::set_tvg, .channel = field<&s_channel_profile::tvg>()},
    {.id = e_sounder_param::set_tvg_trawl,
     .trawl = field<&s_trawl_profile::tvg_up>(),
     .trawl_down = field<&s_trawl_profile::tvg_down>()},
    {.id = e_sounder_param::set_gain_trawl,
     .trawl = field<&s_trawl_profile::gain_up>(),
     .trawl_down = field<&s_trawl_profile::gain_down>()},
    {.id = e_sounder_param::set_fm, .channel = field<&s_channel_profile::fm>()},
    {.id = e_sounder_param::set_add_12db,
     .channel = field<&s_channel_profile::add_12db>(),
     .trawl = field<&s_trawl_profile::add_12db>()},
    {.id = e_sounder_param::set_gain,
     .channel = field<&s_channel_profile::gain>(),
     .trawl = field<&s_trawl_profile::gain>()},
    {.id = e_sounder_param::set_velocity, .settings = {field<&s_profile_settings::velocity>()}},
    {.id = e_sounder_param::set_ext_synchro, .settings = {field<&s_profile_settings::external_sync>()}},
    {.id = e_sounder_param::forced_pingrate,
     .settings = {field<&s_profile_settings::dlt_pingrate>(), field<&s_profile_settings::range_pingrate>()}},
};

namespace param_profile_detail {
constexpr bool rows_match_the_device() {
  if (std::size(param_profile_table) != s_devices::s_ktrb_network::sounder_param_count)
    return false;
  for (size_t i = 0; i < std::size(param_profile_table); ++i)
    if (param_profile_table[i].id != s_devices::s_ktrb_network::sounder_param_table[i].id)
      return false;
  return true;
}
} // namespace param_profile_detail
static_assert(param_profile_detail::rows_match_the_device(),
              "param_profile_table has a row for each row of sounder_param_table, in its order");

inline constexpr const s_param_profile_row& param_profile(e_sounder_param id) {
  return param_profile_table[size_t(id)];
}

} // namespace s_core
