// The packet factory: which payload structure each type value carries.
#include <iterator>
#include <new>

#include "protocol/tpl_s_packet.h"
#include "shared/fourcc.h"

namespace s_core::s_proto {
namespace {

using namespace s_data;

struct s_kind {
  uint32_t first; // type values first..last
  uint32_t last;
  uint16_t size; // payload size a producer passes
  i_packet* (*make)(uint32_t type, uint64_t timestamp, const void* payload);
  bool (*overwrite)(i_packet* packet, uint64_t timestamp, const void* payload);
};

template <class T> i_packet* make(uint32_t type, uint64_t timestamp, const void* payload) {
  return new tpl_s_packet<T>(type, timestamp, static_cast<const T*>(payload));
}

template <class T> bool overwrite(i_packet* packet, uint64_t timestamp, const void* payload) {
  auto* p = dynamic_cast<tpl_s_packet<T>*>(packet);
  if (!p)
    return false;
  p->overwrite(timestamp, *static_cast<const T*>(payload));
  return true;
}

template <class T> constexpr s_kind kind(uint32_t first, uint32_t last) {
  static_assert(sizeof(T) <= UINT16_MAX, "payload sizes travel as 16-bit values");
  return {first, last, uint16_t(sizeof(T)), make<T>, overwrite<T>};
}

template <class T> constexpr s_kind kind(uint32_t type) {
  return kind<T>(type, type);
}

// Position first: it is the most frequent packet that the store recycles.
constexpr s_kind kinds[] = {
    kind<s_position_struct>(fourcc("POS1")),
    kind<s_date_struct>(fourcc("DAT1")),
    kind<s_time_struct>(fourcc("TME1")),
    kind<s_speed_struct>(fourcc("SPD1")),
    kind<s_heading_struct>(fourcc("HDG1")),
    kind<s_temperature_struct>(fourcc("TPW1")),
    kind<s_depth_struct>(fourcc("DPH1")),
    kind<s_trawl_depth_struct>(fourcc("TDS1")),
    kind<s_catch_trawl_struct>(fourcc("TFI1")),
    kind<s_nmea_message_struct>(fourcc("NMA1")),
    kind<s_message_struct>(fourcc("MES1")),
    kind<s_cfg_sounder_struct>(fourcc("CFS1")),
    kind<s_sounder_struct>(fourcc('S', 'C', '1', 0), fourcc('S', 'C', '1', '\xFF')),
    kind<s_trawl_struct>(fourcc('T', 'C', '1', 0), fourcc('T', 'C', '1', '\xFF')),
    kind<s_search_sounder_struct>(fourcc("SSN1")),
    kind<s_chgset_sounder_struct>(fourcc("SCN1")),
    kind<s_id_sn_sounder_struct>(fourcc("SIS1")),
    kind<s_server_state_request_struct>(fourcc("SSR1")),
    kind<s_server_state_struct>(fourcc("SSS1")),
    kind<s_request_set_point_struct>(fourcc("RSP1")),
};
static_assert(std::size(kinds) == 20);

const s_kind* find_kind(uint32_t type) {
  for (const s_kind& k : kinds)
    if (type >= k.first && type <= k.last)
      return &k;
  return nullptr;
}

} // namespace

i_packet* create_packet(uint32_t type, uint64_t timestamp, const void* data, uint16_t size) {
  const s_kind* k = find_kind(type);
  if (!k || (data && size != k->size))
    return nullptr;
  try {
    return k->make(type, timestamp, data);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Only a packet nobody else holds is overwritten: a listener, the recorder or
// a sharing queue may still be reading one the store has handed out.
i_packet* reuse_packet(i_packet* packet, uint64_t timestamp, const void* data, uint16_t size) {
  if (!packet || !data || packet->ref_count() != 1)
    return nullptr;
  const s_kind* k = find_kind(packet->get_type());
  if (!k || size != k->size)
    return nullptr;
  try {
    return k->overwrite(packet, timestamp, data) ? packet : nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

} // namespace s_core::s_proto
