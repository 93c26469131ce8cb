#include "hosts/interlock/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"

namespace s_core::s_interlock {
namespace {

// Opens the existing file, or makes it. Non-blocking, so a FIFO planted in
// its place cannot hold the start-up; no link is followed.
int open_lock_file(const std::string& path, bool make) {
  for (int tries = 0; tries < 3; ++tries) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT || !make)
      return fd;
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0) {
      // Whatever the creator's umask: other users of the installation lock it too.
      ::fchmod(fd, 0644);
      return fd;
    }
    if (errno != EEXIST)
      return -1;
  }
  return -1;
}

} // namespace

bool s_instance_lock::take(const std::wstring& folder, const std::wstring& name, bool wait, bool make) {
  release();
  m_path = s_platform::native_path(s_platform::join_path(folder, name + L".lock"));
  const int fd = open_lock_file(m_path, make);
  if (fd < 0) {
    m_error = errno;
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    m_error = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    return false;
  }
  int r;
  do {
    r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    m_error = errno;
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_error = 0;
  return true;
}

void s_instance_lock::release() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

} // namespace s_core::s_interlock
