#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "shared/i_packet.h"

// Decides where a new index entry of a tracked sample begins. Each sample
// keeps the packet kinds (type, and transceiver for echo lines) it has seen,
// in order of first arrival: an entry begins with the first packet of the
// sample and again whenever a kind arrives that was already seen since the
// entry began. With two echo channels in turn, every first channel after the
// second opens a new entry.
//
// Used under its writer's lock only.
namespace s_core::s_recorder {

class s_track_sample {
public:
  // A sample keeps at most this many kinds; further kinds continue the
  // current entry without being kept, so a stream of ever new transceivers
  // cannot grow it without bound.
  static constexpr size_t max_kinds = 32;

  s_track_sample() = default;
  s_track_sample(const s_track_sample&) = delete;
  s_track_sample& operator=(const s_track_sample&) = delete;
  ~s_track_sample() { clear(); }

  // Ignored for sample id 0 and for a key registered before.
  void register_key(uint32_t key, uint8_t sample_id);
  // The record's sample byte: +id when the packet opens a new entry of its
  // sample, -id when it continues one, 0 when (type AND mask) is not a
  // registered key.
  int8_t track(const s_proto::i_packet* packet, uint32_t mask);
  // Forgets every kind seen; the registrations stay.
  void clear();

private:
  struct s_kind {
    s_proto::i_packet* packet; // a clone, one reference held
    bool seen;
  };

  std::map<uint32_t, uint8_t> m_keys;
  std::map<uint8_t, std::vector<s_kind>> m_kinds;
};

} // namespace s_core::s_recorder
