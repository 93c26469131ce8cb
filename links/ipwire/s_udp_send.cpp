#include "links/ipwire/s_udp_send.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "links/ipwire/link_threads.h"
#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;

s_udp_send::s_udp_send(uint16_t port) : m_port(port) {
  m_data_event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

s_udp_send::~s_udp_send() {
  stop_worker(m_thread, stop_timeout_ms);
  if (m_data_event >= 0)
    ::close(m_data_event);
  if (m_socket >= 0)
    ::close(m_socket);
}

bool s_udp_send::start() {
  std::lock_guard<std::mutex> lock(m_start_lock);
  if (m_thread.running())
    return true;
  if (m_data_event < 0) {
    log_s(L"Cannot create 'tx' thread", L"", 0, ERROR);
    return false;
  }
  if (!start_worker(
          m_thread, "ipwire-tx", [this](s_platform::s_stoppable_thread& self) { send_loop(self); },
          L"Cannot create 'tx' thread", L""))
    return false;
  wake(); // records left from an earlier run go out at once
  return true;
}

bool s_udp_send::queue(uint32_t destination, bool broadcast, const uint8_t* data, size_t size) {
  {
    std::lock_guard<std::mutex> lock(m_queue_lock);
    if (!m_queue.push(destination, broadcast, data, size)) {
      // Said once per run of refusals: a stuck sender must not flood the log.
      if (!m_overflow)
        log_f(L"UDP send queue of port %d is full, records are dropped", L"", 0, WARNING, int(m_port));
      m_overflow = true;
      return false;
    }
    m_overflow = false;
  }
  wake();
  return true;
}

void s_udp_send::wake() {
  const uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(m_data_event, &one, sizeof one);
}

void s_udp_send::send_loop(s_platform::s_stoppable_thread& self) {
  while (!self.stop_requested()) {
    pollfd fds[2] = {{self.stop_fd(), POLLIN, 0}, {m_data_event, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
      log_f(L"UDP send thread of port %d ends: poll error '0x%x'", L"", 0, ERROR, int(m_port), errno);
      return;
    }
    if (self.stop_requested())
      return;
    uint64_t pending;
    while (::read(m_data_event, &pending, sizeof pending) > 0) {
    }
    while (!self.stop_requested() && send_next()) {
    }
  }
}

// Sends the oldest record; false when there was none or no socket could be
// made (the record then waits for the next write).
bool s_udp_send::send_next() {
  if (m_socket < 0 && (m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) < 0)
    return false;
  std::lock_guard<std::mutex> lock(m_queue_lock);
  s_send_record record;
  if (!m_queue.front(record))
    return false;
  send_record(record);
  m_queue.pop();
  // A burst of failures that has ended is counted with the next record.
  m_connect_log.flush();
  m_send_log.flush();
  return true;
}

bool s_udp_send::connect_to(int socket, uint32_t destination, bool broadcast) const {
  const int allowed = broadcast ? 1 : 0;
  ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &allowed, sizeof allowed);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = destination;
  to.sin_port = htons(m_port);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
    return true;
  m_connect_log.log_f(ERROR, L"UDP Cannot connect to port: '%d', ip: '0x%x', WSAError: '0x%x'", int(m_port),
                      destination, errno);
  return false;
}

bool s_udp_send::reachable(uint32_t destination, bool broadcast) const {
  const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket < 0)
    return true; // nothing known: the send thread tries anyway
  const bool connected = connect_to(socket, destination, broadcast);
  ::close(socket);
  return connected;
}

void s_udp_send::send_record(const s_send_record& record) {
  const int allowed = record.broadcast ? 1 : 0;
  ::setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &allowed, sizeof allowed);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = record.destination;
  to.sin_port = htons(m_port);
  // Whole 1500-byte datagrams, then the rest; a record of an exact multiple
  // of 1500 bytes ends with its last full datagram, never an empty one.
  for (uint32_t offset = 0; offset < record.size;) {
    const uint32_t chunk = std::min<uint32_t>(datagram_size, record.size - offset);
    if (::sendto(m_socket, record.data + offset, chunk, 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) != ssize_t(chunk)) {
      m_send_log.log_f(ERROR, L"UDP Cannot send to port: '%d', ip: '0x%x', WSAError: '0x%x'", int(m_port),
                       record.destination, errno);
      return;
    }
    offset += chunk;
  }
}

} // namespace s_core::s_io
