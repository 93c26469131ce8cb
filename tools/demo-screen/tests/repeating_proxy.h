#pragma once
// A proxy between one simulated transceiver and the display program, on
// 127.0.0.1 only: it passes on whatever the transceiver sends the display
// and keeps its last echo frames; told to, it passes on nothing new and
// sends those frames again in turn, from its own port, as a box on the
// transceiver's address repeating a dead transceiver's frames would.
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace s_core::s_test {

class s_repeating_proxy {
public:
  // Listens where the transceiver answers the display, passes on to the
  // display's port.
  s_repeating_proxy(uint16_t listen_port, uint16_t display_port) : m_display(loopback(display_port)) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in at = loopback(listen_port);
    m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    if (m_bound)
      m_thread = std::thread([this] { run(); });
  }
  ~s_repeating_proxy() {
    m_stop = true;
    if (m_thread.joinable())
      m_thread.join();
    if (m_fd >= 0)
      ::close(m_fd);
  }
  s_repeating_proxy(const s_repeating_proxy&) = delete;
  s_repeating_proxy& operator=(const s_repeating_proxy&) = delete;

  bool bound() const { return m_bound; }
  // Whole echo frames passed on so far.
  size_t frames() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_passed;
  }
  // From now on nothing new passes: the last frames kept go again in turn,
  // one every `period`, at once and for as long as the proxy lasts.
  void repeat(std::chrono::milliseconds period) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_period = period;
    m_repeating = true;
  }
  // Frames sent again so far.
  size_t repeated() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_repeated;
  }

private:
  static constexpr size_t kept_frames = 8;
  using t_datagrams = std::vector<std::vector<uint8_t>>;

  static sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static bool starts_frame(const uint8_t* d, size_t n) {
    return n >= 8 && d[0] == 0xFF && d[1] == 0xFF && d[6] == 0xFE && d[7] == 0xFE;
  }
  void send(const std::vector<uint8_t>& datagram) const {
    ::sendto(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&m_display),
             sizeof m_display);
  }

  void run() {
    ::pthread_setname_np(::pthread_self(), "repeating-proxy");
    t_datagrams current; // the frame coming in, from its header on
    auto next_repeat = std::chrono::steady_clock::now();
    size_t turn = 0;
    while (!m_stop) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        std::vector<uint8_t> datagram(65536);
        const ssize_t n = ::recv(m_fd, datagram.data(), datagram.size(), 0);
        std::lock_guard<std::mutex> hold(m_lock);
        if (n > 0 && !m_repeating) {
          datagram.resize(size_t(n));
          send(datagram);
          collect(current, std::move(datagram));
        }
      }
      std::lock_guard<std::mutex> hold(m_lock);
      if (!m_repeating || m_kept.empty() || std::chrono::steady_clock::now() < next_repeat)
        continue;
      for (const auto& datagram : m_kept[turn++ % m_kept.size()])
        send(datagram);
      ++m_repeated;
      next_repeat = std::chrono::steady_clock::now() + m_period;
    }
  }
  // A frame is kept once its header's length has come whole; command
  // replies between frames are not part of one.
  void collect(t_datagrams& current, std::vector<uint8_t> datagram) {
    if (starts_frame(datagram.data(), datagram.size())) {
      current.clear();
      m_expected = 8 + (size_t(datagram[2]) | size_t(datagram[3]) << 8 | size_t(datagram[4]) << 16 |
                        size_t(datagram[5]) << 24);
      m_collected = 0;
    } else if (current.empty()) {
      return;
    }
    m_collected += datagram.size();
    current.push_back(std::move(datagram));
    if (m_collected >= m_expected) {
      keep(current);
      current.clear();
    }
  }
  void keep(const t_datagrams& frame) {
    ++m_passed;
    m_kept.push_back(frame);
    if (m_kept.size() > kept_frames)
      m_kept.pop_front();
  }

  int m_fd = -1;
  bool m_bound = false;
  const sockaddr_in m_display;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_lock; // over everything below
  std::deque<t_datagrams> m_kept;
  size_t m_passed = 0, m_repeated = 0;
  size_t m_expected = 0, m_collected = 0; // of the frame coming in
  bool m_repeating = false;
  std::chrono::milliseconds m_period{200};
  std::thread m_thread; // last: it reads everything above
};

} // namespace s_core::s_test
