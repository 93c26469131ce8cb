#pragma once
#include "shared/i_storage_packets.h"

namespace s_core::s_test {

// A packet store that keeps nothing: for counting the references a device
// or tuner holds on it, and for readers whose output does not matter.
class s_null_store : public s_proto::i_storage_packets {
public:
  void add_listener(uint32_t, s_proto::i_listener_event_packet*, uint32_t) override {}
  void remove_listener(uint32_t, s_proto::i_listener_event_packet*) override {}
  void put_data(uint32_t, const void*, uint32_t, int32_t) override {}
  void put_packet(s_proto::i_packet*) override {}
};

} // namespace s_core::s_test
