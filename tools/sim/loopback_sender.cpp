#include "tools/sim/loopback_sender.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace s_core::s_sim {

s_loopback_sender::~s_loopback_sender() {
  if (m_socket >= 0)
    ::close(m_socket);
}

bool s_loopback_sender::open(const std::string& address, uint16_t port, std::string& error) {
  in_addr a{};
  if (::inet_pton(AF_INET, address.c_str(), &a) != 1 || (ntohl(a.s_addr) >> 24) != 127 || port == 0) {
    error = address + ":" + std::to_string(port) + " is not a loopback address and port";
    return false;
  }
  if (m_socket < 0 && (m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) < 0) {
    error = std::string("no UDP socket: ") + std::strerror(errno);
    return false;
  }
  m_to.sin_family = AF_INET;
  m_to.sin_addr = a;
  m_to.sin_port = htons(port);
  return true;
}

bool s_loopback_sender::send(const std::string& datagram) const {
  if (m_socket < 0 || (ntohl(m_to.sin_addr.s_addr) >> 24) != 127)
    return false;
  // A datagram counts as sent only when all of its bytes went out.
  return ::sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&m_to),
                  sizeof m_to) == ssize_t(datagram.size());
}

} // namespace s_core::s_sim
