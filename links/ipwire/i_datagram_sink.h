#pragma once
#include <cstdint>

namespace s_core::s_io {

// Where a shared receiver hands the datagrams of one sender filter: the LAN
// link, which fires its receive event. Called on the receive thread.
class i_datagram_sink {
public:
  virtual void on_datagram(uint8_t* data, unsigned size, unsigned source) = 0;

protected:
  ~i_datagram_sink() = default;
};

} // namespace s_core::s_io
