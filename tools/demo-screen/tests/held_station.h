#pragma once
// The ship's station held from its sharing server's role, for the real
// program's tests on the LAN of tools/netns-run --lan: a stranger that
// announces a server and refuses every connection (the station's sharing
// device, forced to serve, comes from station_sharing.h).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/bridged_lan.h"
#include "tools/demo-screen/tests/station_sharing.h"

namespace s_core::s_test {

// A stranger on `host` that announces a sharing server once a second from
// its address, and listens for no connection.
class s_announcing_stranger {
public:
  explicit s_announcing_stranger(const s_lan_host& host) {
    const s_on_host on(host);
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, host.address.c_str(), &from.sin_addr);
    EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&from), sizeof from), 0);
    m_thread = std::thread([this] { announce(); });
  }
  ~s_announcing_stranger() {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    ::close(m_fd);
  }

private:
  void announce() {
    static const uint8_t announce_bytes[] = {0xFF, 0xFF, 'K', 'V', 'R', '-', '7', '0', '0'};
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(43215);
    ::inet_pton(AF_INET, "239.255.43.215", &group.sin_addr);
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_stop) {
      ::sendto(m_fd, announce_bytes, sizeof announce_bytes, 0, reinterpret_cast<const sockaddr*>(&group),
               sizeof group);
      m_wake.wait_for(hold, std::chrono::seconds(1), [&] { return m_stop; });
    }
  }

  int m_fd = -1;
  std::mutex m_lock; // leaf: guards m_stop
  std::condition_variable m_wake;
  bool m_stop = false;
  std::thread m_thread;
};

} // namespace s_core::s_test
