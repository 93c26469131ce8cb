#include "devices/recorder/s_track_sample.h"

namespace s_core::s_recorder {

void s_track_sample::register_key(uint32_t key, uint8_t sample_id) {
  if (sample_id == 0 || !m_keys.try_emplace(key, sample_id).second)
    return;
  m_kinds.try_emplace(sample_id);
}

int8_t s_track_sample::track(const s_proto::i_packet* packet, uint32_t mask) {
  const auto key = m_keys.find(packet->get_type() & mask);
  if (key == m_keys.end())
    return 0;
  const auto id = int8_t(key->second);
  std::vector<s_kind>& kinds = m_kinds[key->second];
  const auto keep = [&] {
    if (kinds.size() >= max_kinds)
      return;
    // Without memory for the copy the kind is simply not remembered: the
    // next packet of it opens an entry as if it were new.
    if (s_proto::i_packet* copy = packet->clone())
      kinds.push_back({copy, true});
  };
  if (kinds.empty()) {
    keep();
    return id;
  }
  for (s_kind& k : kinds)
    if (k.packet->is_same_kind(packet)) {
      if (!k.seen) {
        k.seen = true;
        return int8_t(-id);
      }
      for (s_kind& other : kinds)
        other.seen = false;
      k.seen = true;
      return id;
    }
  keep();
  return int8_t(-id);
}

void s_track_sample::clear() {
  for (auto& [id, kinds] : m_kinds) {
    for (s_kind& k : kinds)
      k.packet->release();
    kinds.clear();
  }
}

} // namespace s_core::s_recorder
