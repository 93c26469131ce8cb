#include "links/comwire/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace s_core::s_io {

bool s_serial_port::open(const std::string& path, bool for_writing) {
  close();
  const int fd = ::open(path.c_str(), (for_writing ? O_RDWR : O_RDONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  // Exclusive: later opens of the node fail while we hold it. Root and
  // privileged services pass the terminal's flag, but not the lock, which is
  // taken first: the flag belongs to the device, and a holder's must not be
  // touched. Only a terminal takes the flag, so other files are refused too.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  m_fd = fd;
  return true;
}

void s_serial_port::close() {
  if (m_fd < 0)
    return;
  // A pseudo-terminal keeps the flag while its other end lives.
  ::ioctl(m_fd, TIOCNXCL);
  ::close(m_fd);
  m_fd = -1;
}

bool s_serial_port::configure(const s_line_settings& settings, i_serial_system& system,
                              s_line_outcome& outcome) {
  termios tio{};
  if (::tcgetattr(m_fd, &tio) != 0)
    return false;
  outcome = apply_line_settings(settings, tio);
  if (!system.write_settings(m_fd, tio))
    return false;
  if (outcome.custom_speed != 0 && !system.set_custom_speed(m_fd, outcome.custom_speed))
    outcome.speed = false;
  return true;
}

bool s_serial_port::hung_up() const {
  pollfd p{m_fd, POLLIN, 0};
  return ::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void s_serial_port::purge_input() {
  ::tcflush(m_fd, TCIFLUSH);
}

void s_serial_port::purge() {
  ::tcflush(m_fd, TCIOFLUSH);
}

size_t s_serial_port::queued() const {
  int count = 0;
  if (::ioctl(m_fd, FIONREAD, &count) != 0 || count < 0)
    return 0;
  return size_t(count);
}

ssize_t s_serial_port::read(unsigned char* data, size_t size) {
  ssize_t n;
  do {
    n = ::read(m_fd, data, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool s_serial_port::write_all(const unsigned char* data, size_t size, int stop_fd) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(m_fd, data + done, size - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno != EAGAIN)
      return false;
    pollfd p[2] = {{stop_fd, POLLIN, 0}, {m_fd, POLLOUT, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR)
      return false;
    if (p[0].revents & POLLIN)
      return false;
    if (p[1].revents & (POLLERR | POLLHUP | POLLNVAL))
      return false;
  }
  return true;
}

} // namespace s_core::s_io
