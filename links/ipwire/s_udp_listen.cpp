/*
 * Binds one UDP socket on a port and runs a thread that polls it beside the thread's stop
 * descriptor. The thread reads every waiting datagram and routes each one through a key-to-sink
 * table. add_receiver, remove_receiver and dispatch share the table lock, so a change to the table
 * waits for any delivery in progress. If the first bind fails, the thread binds again before it
 * reads. The destructor closes the socket only after the thread has stopped.
 */
#include "links/ipwire/s_udp_listen.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "links/ipwire/lan_address.h"
#include "links/ipwire/link_threads.h"
#include "shared/s_logger.h"

namespace s_core::s_io {
using namespace s_logger;

s_udp_listen::~s_udp_listen() {
  // The thread goes first, however long a handler keeps it: closing the
  // socket under a running receive loop would let the descriptor number be
  // reused under it.
  stop_worker(m_thread, stop_timeout_ms);
  close_socket();
}

bool s_udp_listen::add_receiver(uint32_t key, i_datagram_sink* sink) {
  std::lock_guard<std::mutex> lock(m_table_lock);
  // emplace leaves an existing entry untouched and reports false, so a second link with the same
  // filter gets no datagrams.
  return m_table.emplace(key, sink).second;
}

void s_udp_listen::remove_receiver(uint32_t key, i_datagram_sink* sink) {
  std::lock_guard<std::mutex> lock(m_table_lock);
  const auto it = m_table.find(key);
  // Matching the sink keeps a link whose add was refused from erasing the owner's entry when that
  // link closes.
  if (it != m_table.end() && it->second == sink)
    m_table.erase(it);
}

bool s_udp_listen::dispatch(uint32_t key, uint32_t source, uint8_t* data, unsigned size) {
  std::lock_guard<std::mutex> lock(m_table_lock);
  const auto it = m_table.find(key);
  if (it == m_table.end())
    return false;
  // The handler runs with the table lock held, so a handler that adds or removes a receiver would
  // lock this non-recursive mutex a second time.
  it->second->on_datagram(data, size, source);
  return true;
}

void s_udp_listen::start() {
  std::lock_guard<std::mutex> lock(m_start_lock);
  if (m_started)
    return;
  // This is set before the bind, so later calls do not retry a failed bind; the started thread
  // does that instead.
  m_started = true;
  open_socket(true);
  // The socket is closed here only when no thread started, since nothing would read it.
  if (!start_worker(
          m_thread, "ipwire-rx", [this](s_platform::s_stoppable_thread& self) { receive_loop(self); },
          L"Cannot create 'rx' thread", L""))
    close_socket();
}

bool s_udp_listen::open_socket(bool report) {
  m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (m_socket < 0) {
    if (report)
      log_f(L"UDP Cannot create socket. WSAError: '0x%x'", L"", 0, ERROR, errno);
    return false;
  }
  int asked = receive_buffer;
  if (::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked) != 0) {
    if (report)
      log_f(L"UDP Cannot set setsockopt(SO_RCVBUF). WSAError: '0x%x'", L"", 0, ERROR, errno);
    close_socket();
    return false;
  }
  // The kernel caps the size (net.core.rmem_max) and reports twice what it
  // grants for its own bookkeeping: say what the bursts really get.
  int reported = 0;
  socklen_t length = sizeof reported;
  if (report && ::getsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &reported, &length) == 0) {
    // Example: 500000 asked and 400000 reported means 200000 granted; that is less than was asked,
    // so the line is a WARNING.
    const int granted = reported / 2;
    log_f(L"UDP receive buffer of port %d: asked %d bytes, granted %d", L"", 0,
          granted < asked ? WARNING : DEBUG, int(m_port), asked, granted);
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(m_port);
  if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    if (report)
      log_f(L"UDP Cannot bind to port:'%d', ip - INADDR_ANY", L"", 0, ERROR, int(m_port));
    close_socket();
    return false;
  }
  if (report)
    log_f(L"Binded to port:'%d', ip - INADDR_ANY sucessfull, sock:0x%x", L"", 0, DEBUG, int(m_port),
          m_socket);
  return true;
}

void s_udp_listen::close_socket() {
  if (m_socket < 0)
    return;
  // ENOTCONN is ignored because a bound but unconnected datagram socket can report it on shutdown.
  if (::shutdown(m_socket, SHUT_RD) != 0 && errno != ENOTCONN)
    log_f(L"UDP Cannot shutdown. WSAError: '0x%x'", L"", 0, ERROR, errno);
  if (::close(m_socket) != 0)
    log_f(L"UDP Cannot close socket. WSAError: '0x%x'", L"", 0, ERROR, errno);
  m_socket = -1;
}

bool s_udp_listen::bind_again(s_platform::s_stoppable_thread& self) {
  // A true from wait_stop ends the retries with no socket.
  while (!self.wait_stop(rebind_ms)) {
    if (open_socket(false)) {
      log_f(L"UDP port %d bound at last, sock:0x%x", L"", 0, INFO, int(m_port), m_socket);
      return true;
    }
  }
  return false;
}

void s_udp_listen::receive_loop(s_platform::s_stoppable_thread& self) {
  if (m_socket < 0 && !bind_again(self))
    return;
  // One buffer for the thread's life: nothing is allocated per datagram.
  uint8_t buffer[datagram_limit];
  while (!self.stop_requested()) {
    pollfd fds[2] = {{m_socket, POLLIN, 0}, {self.stop_fd(), POLLIN, 0}};
    // The stop descriptor wakes the wait at once; the 2000 ms timeout makes the loop check
    // stop_requested again anyway.
    const int ready = ::poll(fds, 2, 2000);
    if (ready < 0) {
      if (errno == EINTR)
        continue;
      log_f(L"Error select. WSAError: '0x%x'", L"", 0, ERROR, errno);
      return;
    }
    if (fds[0].revents & POLLNVAL) {
      log_f(L"Error select. WSAError: '0x%x'", L"", 0, ERROR, EBADF);
      return;
    }
    // POLLERR also leads to reading, so recvfrom takes the pending error and the drain goes on.
    if (ready == 0 || !(fds[0].revents & (POLLIN | POLLERR)))
      continue;
    // Everything waiting is read before the next wait: transceivers send in
    // bursts, and one wake-up then serves the whole burst.
    while (!self.stop_requested()) {
      sockaddr_in from{};
      socklen_t from_length = sizeof from;
      // MSG_DONTWAIT lets the drain end on EAGAIN; a datagram longer than the buffer comes back
      // cut to datagram_limit bytes.
      const ssize_t got = ::recvfrom(m_socket, buffer, sizeof buffer, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &from_length);
      if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
          break;
        continue; // a failed read is skipped; the next datagram may be fine
      }
      if (from_length >= socklen_t(sizeof from) && from.sin_family == AF_INET)
        deliver(from, buffer, unsigned(got));
    }
  }
}

void s_udp_listen::deliver(const sockaddr_in& from, uint8_t* data, unsigned size) {
  const uint32_t source = source_value(from.sin_addr);
  // The exact sender key is tried first, then the wildcard 0, so a datagram reaches at most one
  // sink.
  if (!dispatch(source, source, data, size))
    dispatch(0, source, data, size);
}

} // namespace s_core::s_io
