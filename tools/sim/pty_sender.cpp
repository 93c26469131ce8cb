/*
 * Makes a pseudo-terminal and writes to its master side. open takes the master, then the slave,
 * then puts the slave in raw mode; send writes to the master; the destructor closes whichever
 * descriptors were obtained.
 */
#include "tools/sim/pty_sender.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace s_core::s_sim {

s_pty_sender::~s_pty_sender() {
  for (int fd : {m_far, m_master})
    if (fd >= 0)
      ::close(fd);
}

bool s_pty_sender::open(std::string& error) {
  const auto fail = [&](const char* what) {
    error = std::string("no pseudo-terminal (") + what + "): " + std::strerror(errno);
    return false;
  };
  // O_NONBLOCK makes a write to a full buffer return at once, short or failed, instead of blocking
  // the caller.
  if ((m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)) < 0)
    return fail("posix_openpt");
  char name[128] = {};
  if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || ::ptsname_r(m_master, name, sizeof name) != 0)
    return fail("ptsname");
  if ((m_far = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0)
    return fail(name);
  termios raw{};
  if (::tcgetattr(m_far, &raw) != 0)
    return fail("tcgetattr");
  ::cfmakeraw(&raw);
  if (::tcsetattr(m_far, TCSANOW, &raw) != 0)
    return fail("tcsetattr");
  m_path = name;
  return true;
}

bool s_pty_sender::send(const std::string& bytes) const {
  // A partial write counts as failure, though the bytes it wrote stay queued.
  return m_master >= 0 && ::write(m_master, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

} // namespace s_core::s_sim
