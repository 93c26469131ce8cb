#pragma once
#include <cstdint>

namespace s_core::s_io {

class s_udp_listen;
class s_udp_send;

constexpr uint8_t lan_protocol_udp = 0;
constexpr uint8_t lan_protocol_tcp = 1;

// The enumerator's side that LAN links use: the shared receiver of a local
// port and the shared sender of a destination port, counted by their users.
// There is no TCP transport: for any protocol but UDP both getters give null.
class i_lan_controller {
public:
  virtual s_udp_listen* get_listener(uint16_t port, uint8_t protocol) = 0;
  virtual void release_listener(s_udp_listen* listener) = 0;
  virtual s_udp_send* get_sender(uint16_t port, uint8_t protocol) = 0;
  virtual void release_sender(s_udp_send* sender) = 0;

protected:
  ~i_lan_controller() = default;
};

} // namespace s_core::s_io
