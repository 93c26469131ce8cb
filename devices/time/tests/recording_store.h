#pragma once
// A packet store that delivers nothing and keeps a copy of every time and
// date payload put into it, for checking the device synchronously.
#include <cstdint>
#include <utility>
#include <vector>

#include "shared/fourcc.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_navigation.h"

namespace time_test {

class s_recording_store final : public s_core::s_proto::i_storage_packets {
public:
  struct s_put {
    uint32_t type;
    uint32_t size;
    int32_t tag;
  };

  void add_listener(uint32_t type, s_core::s_proto::i_listener_event_packet* l, uint32_t mask) override {
    listeners.push_back({type, mask});
    listener = l;
  }
  void remove_listener(uint32_t type, s_core::s_proto::i_listener_event_packet*) override {
    removed.push_back(type);
  }
  void put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) override {
    puts.push_back({type, size, tag});
    if (type == s_core::fourcc("TME1"))
      times.push_back(*static_cast<const s_core::s_data::s_time_struct*>(data));
    else if (type == s_core::fourcc("DAT1"))
      dates.push_back(*static_cast<const s_core::s_data::s_date_struct*>(data));
  }
  void put_packet(s_core::s_proto::i_packet*) override {}

  std::vector<std::pair<uint32_t, uint32_t>> listeners; // type, mask
  std::vector<uint32_t> removed;
  s_core::s_proto::i_listener_event_packet* listener = nullptr;
  std::vector<s_put> puts;
  std::vector<s_core::s_data::s_time_struct> times;
  std::vector<s_core::s_data::s_date_struct> dates;
};

} // namespace time_test
