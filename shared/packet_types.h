#pragma once
#include <cstdint>

#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

// Every packet type code bound to its payload structure. Producers that know
// their type put through these, so a payload of the wrong structure fails to
// compile; several structures share one size, which the factory's size check
// cannot tell apart. The factory builds its table from the same codes.
namespace s_core::s_proto {

template <class T> struct s_packet_type {
  using payload_type = T;
  uint32_t code;
};

namespace packet_type {

inline constexpr s_packet_type<s_data::s_position_struct> pos1{fourcc("POS1")};
inline constexpr s_packet_type<s_data::s_date_struct> dat1{fourcc("DAT1")};
inline constexpr s_packet_type<s_data::s_time_struct> tme1{fourcc("TME1")};
inline constexpr s_packet_type<s_data::s_speed_struct> spd1{fourcc("SPD1")};
inline constexpr s_packet_type<s_data::s_heading_struct> hdg1{fourcc("HDG1")};
inline constexpr s_packet_type<s_data::s_temperature_struct> tpw1{fourcc("TPW1")};
inline constexpr s_packet_type<s_data::s_depth_struct> dph1{fourcc("DPH1")};
inline constexpr s_packet_type<s_data::s_trawl_depth_struct> tds1{fourcc("TDS1")};
inline constexpr s_packet_type<s_data::s_catch_trawl_struct> tfi1{fourcc("TFI1")};
inline constexpr s_packet_type<s_data::s_nmea_message_struct> nma1{fourcc("NMA1")};
inline constexpr s_packet_type<s_data::s_message_struct> mes1{fourcc("MES1")};
inline constexpr s_packet_type<s_data::s_cfg_sounder_struct> cfs1{fourcc("CFS1")};
inline constexpr s_packet_type<s_data::s_search_sounder_struct> ssn1{fourcc("SSN1")};
inline constexpr s_packet_type<s_data::s_chgset_sounder_struct> scn1{fourcc("SCN1")};
inline constexpr s_packet_type<s_data::s_id_sn_sounder_struct> sis1{fourcc("SIS1")};
inline constexpr s_packet_type<s_data::s_server_state_request_struct> ssr1{fourcc("SSR1")};
inline constexpr s_packet_type<s_data::s_server_state_struct> sss1{fourcc("SSS1")};
inline constexpr s_packet_type<s_data::s_request_set_point_struct> rsp1{fourcc("RSP1")};

// Echo lines: the fourth byte is the channel number; a listener's mask
// that takes every channel of a family.
inline constexpr uint32_t any_channel = 0xFFFFFF00u;
constexpr s_packet_type<s_data::s_sounder_struct> sc1(uint8_t channel) {
  return {fourcc('S', 'C', '1', 0) + channel};
}
constexpr s_packet_type<s_data::s_trawl_struct> tc1(uint8_t channel) {
  return {fourcc('T', 'C', '1', 0) + channel};
}

} // namespace packet_type
} // namespace s_core::s_proto
