#include "platform/mailslot.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/utf16.h"

namespace s_core::s_platform {
namespace {

bool make_private_dir(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  struct stat st {};
  // Someone else's folder, or a link planted in its place, is not ours to use.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return false;
  if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
    return false;
  return true;
}

bool address_of(const std::wstring& name, sockaddr_un& addr, std::string& path) {
  if (!mailslot_name_valid(name))
    return false;
  const std::string dir = mailslot_folder();
  if (dir.empty())
    return false;
  path = dir + to_utf8(name);
  if (path.size() >= sizeof addr.sun_path)
    return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int new_socket() {
  return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

// 1: a live owner answers; 0: nobody (a stale file is removed); -1: error.
int probe(const sockaddr_un& addr, const std::string& path) {
  const int fd = new_socket();
  if (fd < 0)
    return -1;
  const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  const int err = errno;
  ::close(fd);
  if (r == 0)
    return 1;
  if (err == ECONNREFUSED)
    ::unlink(path.c_str());
  return 0;
}

} // namespace

bool mailslot_name_valid(const std::wstring& name) {
  if (name.empty() || name.size() > 64 || name == L"." || name == L"..")
    return false;
  for (wchar_t c : name) {
    const bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                    c == L'_' || c == L'.' || c == L'-';
    if (!ok)
      return false;
  }
  return true;
}

std::string mailslot_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') {
    const std::string dir = std::string(runtime) + "/kvr700";
    if (make_private_dir(dir))
      return dir + "/";
  }
  const std::string dir = "/tmp/kvr700-" + std::to_string(::getuid());
  return make_private_dir(dir) ? dir + "/" : std::string();
}

bool mailslot_exists(const std::wstring& name) {
  sockaddr_un addr;
  std::string path;
  if (!address_of(name, addr, path))
    return false;
  return probe(addr, path) == 1;
}

bool s_mailslot::create(const std::wstring& name) {
  close();
  sockaddr_un addr;
  if (!address_of(name, addr, m_path)) {
    m_error = EINVAL;
    return false;
  }
  if (probe(addr, m_path) == 1) {
    m_error = EADDRINUSE;
    return false;
  }
  m_fd = new_socket();
  if (m_fd < 0) {
    m_error = errno;
    return false;
  }
  const int buf = int(mailslot_max_message * 4);
  ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf);
  // bind fails when another owner got the name first: the later one loses.
  if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    m_error = errno;
    ::close(m_fd);
    m_fd = -1;
    return false;
  }
  m_error = 0;
  return true;
}

void s_mailslot::close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    ::unlink(m_path.c_str());
    m_fd = -1;
  }
}

long s_mailslot::next_size() {
  m_error = 0;
  if (m_fd < 0)
    return -1;
  char probe_byte;
  const ssize_t n = ::recv(m_fd, &probe_byte, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
    m_error = errno;
  return n < 0 ? -1 : long(n);
}

s_mailslot::e_read s_mailslot::read(std::vector<uint8_t>& message) {
  const long size = next_size();
  if (size < 0)
    return e_read::none;
  if (size_t(size) > mailslot_max_message) {
    char first;
    ::recv(m_fd, &first, 1, MSG_DONTWAIT); // a datagram read short loses the rest
    return e_read::too_long;
  }
  message.resize(size_t(size));
  const ssize_t n = ::recv(m_fd, message.data(), message.size(), MSG_DONTWAIT);
  if (n < 0)
    return e_read::none;
  message.resize(size_t(n));
  return e_read::message;
}

bool s_mailslot_writer::open(const std::wstring& name) {
  close();
  sockaddr_un addr;
  std::string path;
  if (!address_of(name, addr, path))
    return false;
  m_fd = new_socket();
  if (m_fd < 0)
    return false;
  // A reader that stops reading must not hang the writer for good.
  const timeval timeout{2, 0};
  ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno == ECONNREFUSED)
      ::unlink(path.c_str());
    close();
    return false;
  }
  return true;
}

void s_mailslot_writer::close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

bool s_mailslot_writer::send(const void* data, size_t size) {
  if (m_fd < 0 || size > mailslot_max_message)
    return false;
  return ::send(m_fd, data, size, MSG_NOSIGNAL) == ssize_t(size);
}

} // namespace s_core::s_platform
