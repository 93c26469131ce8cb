// The packet factory: which payload structure each type value carries.
#include <iterator>
#include <memory>
#include <new>

#include "protocol/tpl_s_packet.h"
#include "shared/packet_types.h"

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

// The copy is made aside and swapped in whole, so running out of memory
// half-way leaves the packet as it was. What is swapped out is kept, per
// thread, for the next overwrite of the kind: the steady path reuses its
// texts and buffers and allocates nothing.
template <class T> bool overwrite(i_packet* packet, uint64_t timestamp, const void* payload) {
  auto* p = dynamic_cast<tpl_s_packet<T>*>(packet);
  if (!p)
    return false;
  thread_local std::unique_ptr<T> aside;
  if (!aside)
    aside = std::make_unique<T>();
  *aside = *static_cast<const T*>(payload);
  p->exchange(timestamp, aside);
  return true;
}

template <class T> constexpr s_kind kind(s_packet_type<T> first, s_packet_type<T> last) {
  static_assert(sizeof(T) <= UINT16_MAX, "payload sizes travel as 16-bit values");
  return {first.code, last.code, uint16_t(sizeof(T)), make<T>, overwrite<T>};
}

template <class T> constexpr s_kind kind(s_packet_type<T> type) {
  return kind(type, type);
}

using namespace packet_type;

// Position first: it is the most frequent packet that the store recycles.
constexpr s_kind kinds[] = {
    kind(pos1),
    kind(dat1),
    kind(tme1),
    kind(spd1),
    kind(hdg1),
    kind(tpw1),
    kind(dph1),
    kind(tds1),
    kind(tfi1),
    kind(nma1),
    kind(mes1),
    kind(cfs1),
    kind(sc1(0), sc1(0xFF)),
    kind(tc1(0), tc1(0xFF)),
    kind(ssn1),
    kind(scn1),
    kind(sis1),
    kind(ssr1),
    kind(sss1),
    kind(rsp1),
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
