#pragma once
// Stand-ins for other stations on loopback: plain sockets that listen to the
// group, announce and send frames from a chosen 127.0.0.x address, and open
// sessions. Used only inside the private network namespace.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/private_network.h"

namespace fleetcast_test {

using bytes = std::vector<uint8_t>;

inline constexpr const char* group = "239.255.43.215";
inline constexpr uint16_t group_port = 45215;
inline constexpr uint16_t server_port = 45213;

// Every test that opens a socket stops at once outside the namespace.
class s_network_test : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(s_core::s_test::inside_private_network())
        << "multicast tests run only inside tools/netns-run (ctest does that)";
  }
};

inline sockaddr_in address_of(const char* ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

// Waits up to `seconds` for `done`, checking every few milliseconds.
inline bool eventually(const std::function<bool()>& done, int seconds = 5) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class s_fd {
public:
  explicit s_fd(int fd = -1) : m_fd(fd) {}
  ~s_fd() { reset(); }
  s_fd(s_fd&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
  s_fd& operator=(s_fd&& o) noexcept {
    std::swap(m_fd, o.m_fd);
    return *this;
  }
  int get() const { return m_fd; }
  void reset() {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = -1;
  }

private:
  int m_fd;
};

// A member of the group, as a station's reader is.
class s_group_listener {
public:
  s_group_listener() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    const int on = 1;
    ::setsockopt(m_fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in any = address_of("0.0.0.0", group_port);
    EXPECT_EQ(::bind(m_fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
    ip_mreq join{};
    ::inet_pton(AF_INET, group, &join.imr_multiaddr);
    EXPECT_EQ(::setsockopt(m_fd.get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join), 0);
  }

  // The next datagram within `ms`, or nothing.
  bool receive(bytes& datagram, int ms = 3000, std::string* from = nullptr) {
    pollfd p{m_fd.get(), POLLIN, 0};
    if (::poll(&p, 1, ms) != 1)
      return false;
    datagram.resize(65536);
    sockaddr_in a{};
    socklen_t n = sizeof a;
    const ssize_t got =
        ::recvfrom(m_fd.get(), datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&a), &n);
    if (got < 0)
      return false;
    datagram.resize(size_t(got));
    if (from) {
      char text[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
      *from = text;
    }
    return true;
  }

  // Room for `size` bytes of datagrams waiting to be read, beyond the
  // system's limit for a user where the namespace's owner may have it.
  void make_room(int size) {
    if (::setsockopt(m_fd.get(), SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
      ::setsockopt(m_fd.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }

  // Its socket's inode, as the system's tables name it.
  unsigned long inode() const {
    struct stat st {};
    return ::fstat(m_fd.get(), &st) == 0 ? static_cast<unsigned long>(st.st_ino) : 0;
  }

  // Datagrams until none comes for `quiet_ms`.
  std::vector<bytes> drain(int quiet_ms = 300) {
    std::vector<bytes> out;
    for (bytes d; receive(d, quiet_ms);)
      out.push_back(d);
    return out;
  }

private:
  s_fd m_fd;
};

// Sends to the group from one loopback address, as another station would.
class s_group_sender {
public:
  explicit s_group_sender(const char* from) : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_in a = address_of(from, 0);
    EXPECT_EQ(::bind(m_fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  }
  void send(const bytes& datagram) {
    const sockaddr_in to = address_of(group, group_port);
    EXPECT_EQ(::sendto(m_fd.get(), datagram.data(), datagram.size(), 0,
                       reinterpret_cast<const sockaddr*>(&to), sizeof to),
              ssize_t(datagram.size()));
  }
  // A frame as the sender cuts it.
  void send_pieces(const bytes& frame) {
    for (size_t at = 0; at < frame.size(); at += 1470)
      send(bytes(frame.begin() + at, frame.begin() + std::min(frame.size(), at + 1470)));
  }

private:
  s_fd m_fd;
};

// Sends to the group from an address of no interface here, as a station
// elsewhere on the LAN would: a raw socket writes the IP header itself.
// Connections to that address find no route, as to a stranger that accepts
// none. Only inside the private namespace, whose root may open raw sockets.
class s_spoofed_group_sender {
public:
  explicit s_spoofed_group_sender(const char* from)
      : m_fd(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW)) {
    EXPECT_GE(m_fd.get(), 0) << "no raw socket: " << std::strerror(errno);
    ::inet_pton(AF_INET, from, &m_from);
  }
  void send(const bytes& payload) {
    const sockaddr_in to = address_of(group, 0);
    const uint16_t udp_size = uint16_t(8 + payload.size());
    bytes packet = {0x45, 0, 0, 0, 0, 0, 0, 0, 1, IPPROTO_UDP, 0, 0}; // length, id and checksum: the system's
    const auto* from = reinterpret_cast<const uint8_t*>(&m_from.s_addr);
    const auto* at = reinterpret_cast<const uint8_t*>(&to.sin_addr.s_addr);
    packet.insert(packet.end(), from, from + 4);
    packet.insert(packet.end(), at, at + 4);
    // UDP: ports, length, no checksum.
    for (uint16_t v : {uint16_t(40000), group_port, udp_size, uint16_t(0)}) {
      packet.push_back(uint8_t(v >> 8));
      packet.push_back(uint8_t(v));
    }
    packet.insert(packet.end(), payload.begin(), payload.end());
    EXPECT_EQ(::sendto(m_fd.get(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                       sizeof to),
              ssize_t(packet.size()));
  }

private:
  s_fd m_fd;
  in_addr m_from{};
};

inline const bytes announce_bytes = {0xFF, 0xFF, 'K', 'V', 'R', '-', '7', '0', '0'};

// A TCP connection from `from` to `to`:`port`; -1 when refused. Its port is
// any free one, the sessions port too: reusable, so that what it leaves
// behind (closed and waiting, or still open) never keeps a stand-in server
// from listening at `from` later (listen_at).
inline s_fd connect_from(const char* from, const char* to, uint16_t port) {
  s_fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in local = address_of(from, 0), remote = address_of(to, port);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0)
    return s_fd();
  return fd;
}

// Whether the peer has closed the connection within `ms`; what it sent
// before (a client's requests) is read past.
inline bool closed_by_peer(const s_fd& fd, int ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    pollfd p{fd.get(), POLLIN, 0};
    if (::poll(&p, 1, int(std::max<long long>(left, 0))) != 1)
      return false;
    char buffer[256];
    if (::recv(fd.get(), buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
      return true;
  }
}

// A listening TCP socket at `at`:`port`.
inline s_fd listen_at(const char* at, uint16_t port, int backlog = 16) {
  s_fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in a = address_of(at, port);
  EXPECT_EQ(::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a), 0)
      << at << ":" << port << ": " << std::strerror(errno);
  EXPECT_EQ(::listen(fd.get(), backlog), 0);
  return fd;
}

// The next connection on a listening socket within `ms`.
inline s_fd accept_within(const s_fd& listener, int ms = 5000) {
  pollfd p{listener.get(), POLLIN, 0};
  if (::poll(&p, 1, ms) != 1)
    return s_fd();
  return s_fd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

// Bytes read from a connection until `count` have come or `ms` have passed.
inline bytes read_some(const s_fd& fd, size_t count, int ms = 3000) {
  bytes out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (out.size() < count) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd.get(), POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) != 1)
      break;
    uint8_t buffer[4096];
    const ssize_t got = ::recv(fd.get(), buffer, std::min(sizeof buffer, count - out.size()), 0);
    if (got <= 0)
      break;
    out.insert(out.end(), buffer, buffer + got);
  }
  return out;
}

inline void send_all(const s_fd& fd, const bytes& data) {
  EXPECT_EQ(::send(fd.get(), data.data(), data.size(), MSG_NOSIGNAL), ssize_t(data.size()));
}

} // namespace fleetcast_test
