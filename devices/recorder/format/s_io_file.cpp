/*
 * Wraps one POSIX descriptor of a regular file and keeps the file position in the object. Reads
 * and writes go through pread and pwrite at that position, so seek only changes a number. Each
 * failing call stores errno through fail, and error and error_text report it. With no file open,
 * the other calls give EBADF, size 0 or no bytes.
 */
#include "devices/recorder/format/s_io_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"

namespace s_core::s_recorder {

s_io_file::~s_io_file() {
  if (m_fd >= 0)
    ::close(m_fd);
}

bool s_io_file::fail() {
  m_error = errno;
  return false;
}

bool s_io_file::open_with(const std::wstring& path, int flags) {
  // An open file is closed first; when that close fails, the new open is not tried.
  if (m_fd >= 0 && !close())
    return false;
  m_pos = 0;
  // O_EXCL never follows a link; the others refuse to wait on a FIFO.
  m_fd = ::open(s_platform::native_path(path).c_str(), flags | O_CLOEXEC, 0644);
  if (m_fd < 0)
    return fail();
  struct stat st {};
  // Anything other than a regular file, such as a directory, device or FIFO, is closed again and
  // refused with EINVAL.
  if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    m_error = EINVAL;
    ::close(m_fd);
    m_fd = -1;
    return false;
  }
  return true;
}

bool s_io_file::create_new(const std::wstring& path) {
  return open_with(path, O_WRONLY | O_CREAT | O_EXCL);
}

bool s_io_file::open_read(const std::wstring& path) {
  return open_with(path, O_RDONLY | O_NONBLOCK);
}

bool s_io_file::open_read_write(const std::wstring& path) {
  return open_with(path, O_RDWR | O_NONBLOCK);
}

bool s_io_file::close() {
  if (m_fd < 0)
    return true;
  const int fd = m_fd;
  m_fd = -1;
  // Linux releases the descriptor even when close reports an error, so it is
  // never retried.
  return ::close(fd) == 0 || fail();
}

uint64_t s_io_file::size() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
    return 0;
  return uint64_t(st.st_size);
}

size_t s_io_file::read(void* out, size_t n) {
  auto* p = static_cast<uint8_t*>(out);
  size_t got = 0;
  while (m_fd >= 0 && got < n) {
    const ssize_t r = ::pread(m_fd, p + got, n - got, off_t(m_pos));
    // A read interrupted by a signal is retried at the same position; a result of 0 means end of
    // file and ends the loop.
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0) {
      if (r < 0)
        fail();
      break;
    }
    got += size_t(r);
    m_pos += uint64_t(r);
  }
  return got;
}

bool s_io_file::write(const void* data, size_t n) {
  if (m_fd < 0) {
    m_error = EBADF;
    return false;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t w = ::pwrite(m_fd, p, n, off_t(m_pos));
    if (w < 0) {
      if (errno == EINTR)
        continue;
      return fail();
    }
    // A write that moves no bytes would loop forever, so it is reported as a full disk.
    if (w == 0) {
      m_error = ENOSPC;
      return false;
    }
    p += w;
    n -= size_t(w);
    m_pos += uint64_t(w);
  }
  return true;
}

bool s_io_file::truncate(uint64_t size) {
  if (m_fd < 0) {
    m_error = EBADF;
    return false;
  }
  if (::ftruncate(m_fd, off_t(size)) != 0)
    return fail();
  m_pos = size;
  return true;
}

bool s_io_file::sync() {
  if (m_fd < 0) {
    m_error = EBADF;
    return false;
  }
  return ::fdatasync(m_fd) == 0 || fail();
}

bool s_io_file::try_lock() {
  if (m_fd < 0) {
    m_error = EBADF;
    return false;
  }
  while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR)
      return fail();
  return true;
}

std::string s_io_file::error_text() const {
  char buf[256];
  // The GNU strerror_r returns a pointer that may or may not be buf; the text is copied into the
  // string before buf goes out of scope.
  return ::strerror_r(m_error, buf, sizeof buf);
}

} // namespace s_core::s_recorder
