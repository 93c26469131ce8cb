#pragma once
#include <cstdint>

#include "shared/packet_types.h"

namespace s_core::s_devices::s_ktrb_network {

// Where decoded payloads go: the arguments of the packet store's put_data.
// The payload is borrowed and stays valid until the next frame is decoded,
// so a sink may keep the pointer and put it into the store later, after the
// device lock is released.
class i_echo_sink {
public:
  virtual void put(uint32_t type, const void* payload, uint32_t size, int32_t tag) = 0;
  // The same with the type's own structure; another one does not compile.
  template <class T> void put(s_proto::s_packet_type<T> type, const T& payload, int32_t tag) {
    put(type.code, &payload, uint32_t(sizeof payload), tag);
  }

protected:
  ~i_echo_sink() = default;
};

} // namespace s_core::s_devices::s_ktrb_network
