#pragma once
#include "shared/i_ref.h"

namespace s_core {
class s_variant;
}
namespace s_core::s_io {
class i_link;
}
namespace s_core::s_proto {
class i_storage_packets;
}

namespace s_core::s_devices {

// A short-lived companion of a device kind, used by the configuration utility
// to search for hardware and send it service requests over a link the caller
// owns.
class i_device_tuner : public i_ref {
public:
  // Takes over the caller's reference to the link, opens it when it is
  // closed, listens to it and sends the first request; false when the link
  // cannot be opened (it stays attached) or the request fails. A link still
  // attached is closed and released first.
  virtual bool attach(s_io::i_link* link, const wchar_t* request_name, s_variant* request_value) = 0;
  // Stops listening, closes the link and hands its reference back; null when
  // none is attached. A tuner released while attached closes and releases
  // its link itself.
  virtual s_io::i_link* detach() = 0;
  // Where replies go as packets; no reference is taken.
  virtual void set_storage(s_proto::i_storage_packets* storage) = 0;
  virtual bool get_param(const wchar_t* name, s_variant* value) = 0;
  // The link's receive event: bytes, their count and the sender (an IPv4
  // address for a LAN link, 0 otherwise), on the link's receive thread.
  virtual void on_receive(unsigned char* data, unsigned size, unsigned source) = 0;
  virtual bool request(const wchar_t* request_name, s_variant* request_value) = 0;
};

} // namespace s_core::s_devices
