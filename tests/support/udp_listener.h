#pragma once
// What a program sends to a UDP port on 127.0.0.1, as a chart plotter on
// the station's NMEA output would take it: a socket bound there and a
// thread that keeps every datagram with the time it came.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace s_core::s_test {

class s_udp_listener {
public:
  using t_clock = std::chrono::steady_clock;
  struct s_datagram {
    t_clock::time_point at;
    std::string bytes;
  };

  explicit s_udp_listener(uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    if (m_bound)
      m_thread = std::thread([this] { run(); });
  }
  ~s_udp_listener() {
    m_stop = true;
    if (m_thread.joinable())
      m_thread.join();
    if (m_fd >= 0)
      ::close(m_fd);
  }
  s_udp_listener(const s_udp_listener&) = delete;
  s_udp_listener& operator=(const s_udp_listener&) = delete;

  bool bound() const { return m_bound; }
  // Every datagram so far, oldest first.
  std::vector<s_datagram> received() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_received;
  }

private:
  void run() {
    ::pthread_setname_np(::pthread_self(), "udp-listener");
    while (!m_stop) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0)
        continue;
      char buffer[2048];
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0)
        continue;
      std::lock_guard<std::mutex> hold(m_lock);
      m_received.push_back({t_clock::now(), std::string(buffer, size_t(n))});
    }
  }

  int m_fd = -1;
  bool m_bound = false;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_lock; // leaf: guards m_received
  std::vector<s_datagram> m_received;
  std::thread m_thread; // only reads the socket
};

} // namespace s_core::s_test
