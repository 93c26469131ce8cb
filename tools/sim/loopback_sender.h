#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <string>

// A UDP socket that sends to one address of 127.0.0.0/8 and nowhere else:
// the simulators' ship data never leaves the machine.
namespace s_core::s_sim {

class s_loopback_sender {
public:
  s_loopback_sender() = default;
  ~s_loopback_sender();
  s_loopback_sender(const s_loopback_sender&) = delete;
  s_loopback_sender& operator=(const s_loopback_sender&) = delete;

  // False, with the reason, for an address outside 127.0.0.0/8, port 0 or
  // no socket.
  bool open(const std::string& address, uint16_t port, std::string& error);
  // One datagram; false when it did not go.
  bool send(const std::string& datagram) const;

private:
  int m_socket = -1;
  sockaddr_in m_to{};
};

} // namespace s_core::s_sim
