/*
 * Message slots built on local datagram sockets: each slot is a socket file named after the slot
 * in a private per-user folder, chosen by find_folder and checked for owner, type and mode.
 * s_mailslot::create validates the name, takes the folder's lock, probes the address, removes a
 * stale file and binds; read peeks at the next datagram's size before taking it. s_mailslot_writer
 * connects to the same path and sends each message as one datagram, waiting a bounded time when
 * the owner's queue is full.
 */
#include "platform/mailslot.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/utf16.h"

namespace s_core::s_platform {
namespace {

// Why `dir` cannot hold slots; empty when it can (it is made 0700 when missing).
std::string private_dir_problem(const std::string& dir) {
  // An existing folder is accepted here, so the checks below apply to found and newly made folders
  // alike.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return std::string("cannot be made (") + std::strerror(errno) + ")";
  struct stat st {};
  // Someone else's folder, or a link planted in its place, is not ours to use.
  if (::lstat(dir.c_str(), &st) != 0)
    return std::string("cannot be read (") + std::strerror(errno) + ")";
  if (!S_ISDIR(st.st_mode))
    return "is not a folder";
  if (st.st_uid != ::getuid())
    return "belongs to another user";
  // Only differing bits are tightened: a folder at 0755 is changed to 0700, and it is rejected
  // only when that chmod fails.
  if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
    return "is open to others";
  return {};
}

struct s_folder {
  std::string path;    // with a trailing '/'; empty when none can be used
  std::string problem; // why not, when empty
};

s_folder find_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Any problem with the runtime folder silently falls back to /tmp, so only a problem with the
  // /tmp folder is ever reported.
  if (runtime && *runtime == '/') {
    const std::string dir = std::string(runtime) + "/kvr700";
    if (private_dir_problem(dir).empty())
      return {dir + "/", {}};
  }
  const std::string dir = "/tmp/kvr700-" + std::to_string(::getuid());
  const std::string problem = private_dir_problem(dir);
  if (problem.empty())
    return {dir + "/", {}};
  return {{}, "'" + dir + "' " + problem};
}

bool address_in(const std::string& folder, const std::wstring& name, sockaddr_un& addr, std::string& path) {
  path = folder + to_utf8(name);
  // The test is >= because the terminating NUL must fit too; a path exactly as long as sun_path is
  // rejected.
  if (path.size() >= sizeof addr.sun_path)
    return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool address_of(const std::wstring& name, sockaddr_un& addr, std::string& path) {
  // Validation comes before any path is built, so names with '/' or equal to "." or ".." never
  // reach the folder.
  if (!mailslot_name_valid(name))
    return false;
  const std::string dir = mailslot_folder();
  return !dir.empty() && address_in(dir, name, addr, path);
}

int new_socket() {
  return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

enum class e_probe { live, absent, stale, error };

// Whether an owner answers at the address. Nothing is removed here.
e_probe probe(const sockaddr_un& addr) {
  const int fd = new_socket();
  if (fd < 0)
    return e_probe::error;
  // Connecting a datagram socket succeeds only when a socket is bound at the path; a socket file
  // with no owner refuses, and a missing file gives another error.
  const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  const int err = errno;
  ::close(fd);
  if (r == 0)
    return e_probe::live;
  // Errors other than a refusal count as absent, so create goes on and lets bind report whether
  // the path is really free.
  return err == ECONNREFUSED ? e_probe::stale : e_probe::absent;
}

// The folder's lock, held while a name is probed, a stale file removed and
// the name bound, so that no two processes take the same name.
class s_folder_lock {
public:
  explicit s_folder_lock(const std::string& folder) {
    // The folder path ends in '/', so this is a ".lock" file inside it; flock waits until the lock
    // is free and closing the descriptor releases it.
    m_fd = ::open((folder + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~s_folder_lock() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  s_folder_lock(const s_folder_lock&) = delete;
  s_folder_lock& operator=(const s_folder_lock&) = delete;
  bool held() const { return m_fd >= 0; }

private:
  int m_fd = -1;
};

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
  return find_folder().path;
}

std::wstring mailslot_folder_problem() {
  const s_folder folder = find_folder();
  if (folder.problem.empty())
    return {};
  return from_utf8("The message slot folder " + folder.problem +
                   "; it is not used. Remove it, or run with XDG_RUNTIME_DIR set to a private folder.");
}

bool mailslot_exists(const std::wstring& name) {
  sockaddr_un addr;
  std::string path;
  return address_of(name, addr, path) && probe(addr) == e_probe::live;
}

bool s_mailslot::create(const std::wstring& name) {
  close();
  if (!mailslot_name_valid(name)) {
    // Each failure leaves an errno-style code in m_error rather than a text.
    m_error = EINVAL;
    return false;
  }
  const std::string folder = mailslot_folder();
  if (folder.empty()) {
    m_error = EACCES;
    return false;
  }
  sockaddr_un addr;
  if (!address_in(folder, name, addr, m_path)) {
    m_error = ENAMETOOLONG;
    return false;
  }
  // The lock stays held until create returns, covering probe, unlink and bind as one step.
  const s_folder_lock lock(folder);
  if (!lock.held()) {
    m_error = errno;
    return false;
  }
  // Absent and error fall through to bind, which fails with EADDRINUSE or another errno if the
  // path is still taken.
  switch (probe(addr)) {
  case e_probe::live: m_error = EADDRINUSE; return false;
  case e_probe::stale:
    // Its owner died; under the folder's lock nobody else is about to bind it.
    ::unlink(m_path.c_str());
    break;
  default: break;
  }
  m_fd = new_socket();
  if (m_fd < 0) {
    m_error = errno;
    return false;
  }
  // The receive queue is sized for four largest messages; a failure to set it is ignored.
  const int buf = int(mailslot_max_message * 4);
  ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf);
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
    // While the socket is still bound the file is surely ours; once it is
    // closed, another owner may already have taken the name.
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
  }
}

long s_mailslot::next_size() {
  m_error = 0;
  if (m_fd < 0)
    return -1;
  char probe_byte;
  // With MSG_PEEK and MSG_TRUNC the call returns the whole datagram's length while leaving it
  // queued. An empty queue gives -1 with m_error 0; a zero-length datagram gives 0.
  const ssize_t n = ::recv(m_fd, &probe_byte, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
    m_error = errno;
  return n < 0 ? -1 : long(n);
}

s_mailslot::e_read s_mailslot::read(std::vector<uint8_t>& message) {
  const long size = next_size();
  if (size < 0)
    return e_read::none;
  // An oversized datagram is dropped, so the next read sees the one after it.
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
  if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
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

bool s_mailslot_writer::send(const void* data, size_t size, int stop_fd) {
  if (m_fd < 0 || size > mailslot_max_message)
    return false;
  // The deadline is fixed once, so every retry and wakeup shares the same limit of send_wait_ms.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(send_wait_ms);
  for (;;) {
    const ssize_t n = ::send(m_fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    // A datagram is sent whole or not at all; a short count is treated as failure.
    if (n >= 0)
      return size_t(n) == size;
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      return false;
    // The owner's queue is full: wait for room, the stop or the limit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
            .count();
    if (left <= 0)
      return false;
    pollfd p[2] = {{m_fd, POLLOUT, 0}, {stop_fd, POLLIN, 0}};
    // With no stop descriptor only the socket is polled, and p[1].revents stays 0 from its
    // initializer.
    if (::poll(p, stop_fd >= 0 ? 2 : 1, int(left)) < 0 && errno != EINTR)
      return false;
    // A readable stop descriptor ends the wait with false, even when room has also appeared.
    if (p[1].revents & POLLIN)
      return false;
  }
}

} // namespace s_core::s_platform
