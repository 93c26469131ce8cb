#pragma once
#include <atomic>
#include <cstdint>

#include "shared/i_storage_packets.h"

namespace s_core::s_relaytray {

// Counts the NMEA sentence packets in the relay's store whose checksum does
// not fit them: the NMEA device writes none of them to its port. Its own
// input's sentences are checked before they become packets, so every one
// counted came from the sharing server. Called on the store's dispatcher
// thread; read from any.
class s_checksum_watch final : public s_proto::i_listener_event_packet {
public:
  void on_packet(s_proto::i_packet* packet) override;

  uint64_t dropped() const { return m_dropped.load(std::memory_order_relaxed); }
  void reset() { m_dropped = 0; }

private:
  std::atomic<uint64_t> m_dropped{0};
};

} // namespace s_core::s_relaytray
