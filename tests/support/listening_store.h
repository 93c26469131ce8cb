#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "shared/i_packet.h"
#include "shared/i_storage_packets.h"

namespace s_core::s_test {

// A packet store that keeps its listeners and hands them the test's packets
// as the dispatcher would, on the test's thread. Nothing is to be put into
// it unless a derived store says how.
class s_listening_store : public s_proto::i_storage_packets {
public:
  struct s_listener {
    uint32_t type;
    s_proto::i_listener_event_packet* listener;
    uint32_t mask;
  };

  void add_listener(uint32_t type, s_proto::i_listener_event_packet* l, uint32_t mask) override {
    std::lock_guard<std::mutex> hold(m_listeners_lock);
    listeners.push_back({type, l, mask});
  }
  void remove_listener(uint32_t type, s_proto::i_listener_event_packet* l) override {
    std::lock_guard<std::mutex> hold(m_listeners_lock);
    for (auto it = listeners.begin(); it != listeners.end(); ++it)
      if (it->type == type && it->listener == l) {
        listeners.erase(it);
        return;
      }
  }
  void put_data(uint32_t, const void*, uint32_t, int32_t) override { ADD_FAILURE() << "put_data"; }
  void put_packet(s_proto::i_packet*) override { ADD_FAILURE() << "put_packet"; }

  // Hands a packet to every listener it matches.
  void deliver(s_proto::i_packet* packet) {
    std::vector<s_listener> copy;
    {
      std::lock_guard<std::mutex> hold(m_listeners_lock);
      copy = listeners;
    }
    for (const s_listener& l : copy)
      if ((l.mask & l.type) == (l.mask & packet->get_type()))
        l.listener->on_packet(packet);
  }

  std::vector<s_listener> listeners;

private:
  std::mutex m_listeners_lock;
};

} // namespace s_core::s_test
