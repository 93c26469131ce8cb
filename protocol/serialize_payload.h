#pragma once
#include <cstdint>

#include "shared/export.h"
#include "shared/s_archive.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

// One archive form per payload structure. Each runs only for the type values
// of its family (the first three letters, or "SC"/"TC" and any channel
// byte) and returns whether it did; fields that do not fit are skipped.
namespace s_core::s_proto {

KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_position_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_date_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_time_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_speed_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_heading_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_temperature_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_depth_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_trawl_depth_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_catch_trawl_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_nmea_message_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_message_struct& p);

KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_sounder_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_trawl_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_cfg_sounder_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_search_sounder_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_server_state_request_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_server_state_struct& p);
KVR_EXPORT bool serialize_payload(uint32_t type, s_archive& ar, s_data::s_request_set_point_struct& p);

// Settings-change and identity replies never leave the process.
KVR_EXPORT inline bool serialize_payload(uint32_t, s_archive&, s_data::s_chgset_sounder_struct&) {
  return false;
}
KVR_EXPORT inline bool serialize_payload(uint32_t, s_archive&, s_data::s_id_sn_sounder_struct&) {
  return false;
}

// Whether `type` begins with the first `letters` bytes of `code`.
constexpr bool in_family(uint32_t type, uint32_t code, int letters) {
  const int shift = 8 * (4 - letters);
  return (type >> shift) == (code >> shift);
}

} // namespace s_core::s_proto
