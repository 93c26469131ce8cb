#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "links/ipwire/i_datagram_sink.h"
#include "shared/i_link.h"
#include "shared/s_recieve_delegate.h"
#include "tests/support/recieve_recorder.h"

namespace s_core::s_test {

inline sockaddr_in loopback(const char* address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

// Network-order address of a dotted text.
inline uint32_t address_of(const char* text) {
  return loopback(text, 0).sin_addr.s_addr;
}

// The ports the suite's receivers listen on and its senders send to.
constexpr uint16_t listen_port = 40501;
constexpr uint16_t send_port = 40500;

// `n` bytes of a pattern that `seed` tells apart.
inline std::vector<uint8_t> payload(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = uint8_t(seed + i * 7);
  return v;
}

// A UDP socket bound to a loopback address: the fake transceiver of a test.
class s_udp_peer {
public:
  explicit s_udp_peer(const char* address, uint16_t port = 0) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // As much room as the kernel allows: a test reads after a burst.
    const int room = 1 << 22;
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    const sockaddr_in a = loopback(address, port);
    m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  }
  ~s_udp_peer() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  s_udp_peer(const s_udp_peer&) = delete;
  s_udp_peer& operator=(const s_udp_peer&) = delete;

  bool bound() const { return m_bound; }

  bool send_to(const char* address, uint16_t port, const std::vector<uint8_t>& data) const {
    const sockaddr_in to = loopback(address, port);
    return ::sendto(m_fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           ssize_t(data.size());
  }

  // The next datagram, or false after `timeout_ms` without one; `from`
  // gets its source port.
  bool receive(std::vector<uint8_t>& data, int timeout_ms = 2000, uint16_t* from = nullptr) const {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) != 1)
      return false;
    data.resize(65536);
    sockaddr_in source{};
    socklen_t length = sizeof source;
    const ssize_t n =
        ::recvfrom(m_fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&source), &length);
    if (n < 0)
      return false;
    data.resize(size_t(n));
    if (from)
      *from = ntohs(source.sin_port);
    return true;
  }

  // The sizes of the datagrams that carry `bytes` bytes in all, each awaited
  // as long as receive() waits, then of any more that follow within
  // `quiet_ms`. A sending thread may start late on a busy machine: only the
  // silence after the record is timed short.
  std::vector<size_t> receive_record(size_t bytes, std::vector<uint8_t>* joined = nullptr,
                                     int quiet_ms = 300) const {
    std::vector<size_t> sizes;
    size_t got = 0;
    for (std::vector<uint8_t> d; receive(d, got < bytes ? 5000 : quiet_ms);) {
      sizes.push_back(d.size());
      got += d.size();
      if (joined)
        joined->insert(joined->end(), d.begin(), d.end());
    }
    return sizes;
  }

private:
  int m_fd = -1;
  bool m_bound = false;
};

// Sends one datagram after another from a loopback address until it goes.
class s_flood {
public:
  s_flood(const char* from, uint16_t port, std::vector<uint8_t> data)
      : m_peer(from), m_thread([this, port, data = std::move(data)] {
          while (m_running)
            m_peer.send_to("127.0.0.1", port, data);
        }) {}
  ~s_flood() {
    m_running = false;
    m_thread.join();
  }
  s_flood(const s_flood&) = delete;
  s_flood& operator=(const s_flood&) = delete;

private:
  s_udp_peer m_peer;
  std::atomic<bool> m_running{true};
  std::thread m_thread;
};

// The recorder of a link's receive event, also as a receiver's datagram sink.
class s_sink_log : public s_recieve_recorder, public s_io::i_datagram_sink {
public:
  void on_datagram(uint8_t* data, unsigned size, unsigned source) override { on_recieve(data, size, source); }
};

} // namespace s_core::s_test
