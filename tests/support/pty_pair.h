#pragma once
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace s_core::s_test {

// A pseudo-terminal whose far end the test holds: the link opens `path()`,
// the test reads and writes the master side.
class s_pty_pair {
public:
  s_pty_pair() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0 &&
        ::ptsname_r(m_master, name, sizeof name) == 0)
      m_path = name;
  }
  ~s_pty_pair() {
    if (m_master >= 0)
      ::close(m_master);
  }
  s_pty_pair(const s_pty_pair&) = delete;
  s_pty_pair& operator=(const s_pty_pair&) = delete;

  // Closes the far end, as when a cable is pulled.
  void hang_up() {
    if (m_master >= 0)
      ::close(m_master);
    m_master = -1;
  }

  bool ok() const { return !m_path.empty(); }
  const std::string& path() const { return m_path; }
  int master() const { return m_master; }

  bool send(const std::vector<unsigned char>& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
        return false;
      done += size_t(n);
    }
    return true;
  }

  // Reads until `want` bytes came or `timeout_ms` passed without more.
  std::vector<unsigned char> receive(size_t want, int timeout_ms = 2000) const {
    std::vector<unsigned char> out;
    unsigned char chunk[4096];
    while (out.size() < want) {
      pollfd p{m_master, POLLIN, 0};
      if (::poll(&p, 1, timeout_ms) <= 0)
        break;
      const ssize_t n = ::read(m_master, chunk, sizeof chunk);
      if (n <= 0)
        break;
      out.insert(out.end(), chunk, chunk + n);
    }
    return out;
  }

private:
  int m_master = -1;
  std::string m_path;
};

} // namespace s_core::s_test
