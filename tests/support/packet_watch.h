#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "shared/i_packet.h"
#include "shared/i_storage_packets.h"

namespace s_core::s_test {

// Counts the packets a real store hands it. Subscribed to a type after the
// devices under test, it has seen a packet only once they have.
class s_packet_watch final : public s_proto::i_listener_event_packet {
public:
  void on_packet(s_proto::i_packet*) override {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      ++m_seen;
    }
    m_changed.notify_all();
  }
  // True once `count` packets came in all.
  bool wait_for(size_t count) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::seconds(5), [&] { return m_seen >= count; });
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  size_t m_seen = 0;
};

} // namespace s_core::s_test
