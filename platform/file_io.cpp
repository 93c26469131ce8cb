#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/utf16.h"

namespace s_core::s_platform {
namespace {

std::wstring errno_text(const char* what, int err) {
  char buf[256];
  const char* text = ::strerror_r(err, buf, sizeof buf);
  return from_utf8(std::string(what) + ": " + text);
}

// Closes a descriptor on every path out.
struct s_fd {
  int fd = -1;
  ~s_fd() {
    if (fd >= 0)
      ::close(fd);
  }
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

bool write_all(int fd, const uint8_t* p, size_t left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

std::string folder_of(const std::string& file) {
  const auto slash = file.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

} // namespace

e_read_file read_file(const std::wstring& path, uint64_t limit, std::vector<uint8_t>& out,
                      std::wstring& error) {
  out.clear();
  // Non-blocking open: a FIFO at the path must not hang the caller.
  s_fd f{::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) {
    error = errno_text("open", errno);
    return e_read_file::cannot_open;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = L"not a regular file";
    return e_read_file::cannot_open;
  }
  if (uint64_t(st.st_size) > limit) {
    error = L"file too large";
    return e_read_file::too_large;
  }
  out.resize(size_t(st.st_size));
  size_t got = 0;
  for (;;) {
    // The file may grow while it is read: take what comes, within the bound.
    if (got == out.size()) {
      if (got > limit)
        break;
      out.resize(got + 1024);
    }
    const ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      error = errno_text("read", errno);
      out.clear();
      return e_read_file::read_error;
    }
    if (n == 0)
      break;
    got += size_t(n);
  }
  if (got > limit) {
    out.clear();
    error = L"file too large";
    return e_read_file::too_large;
  }
  out.resize(got);
  return e_read_file::ok;
}

bool replace_file(const std::wstring& path, const void* data, size_t size, mode_t mode,
                  bool keep_existing_mode, std::wstring& error) {
  const std::string target = native_path(path);
  struct stat old {};
  if (keep_existing_mode && ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    mode = old.st_mode & 07777;

  std::string temp = target + ".tmp-XXXXXX";
  s_fd f{::mkostemp(temp.data(), O_CLOEXEC)};
  if (f.fd < 0) {
    error = errno_text("create", errno);
    return false;
  }
  const auto fail = [&](const char* what) {
    error = errno_text(what, errno);
    ::unlink(temp.c_str());
    return false;
  };
  if (::fchmod(f.fd, mode) != 0)
    return fail("chmod");
  if (!write_all(f.fd, static_cast<const uint8_t*>(data), size))
    return fail("write");
  if (::fsync(f.fd) != 0)
    return fail("sync");
  if (::close(f.release()) != 0)
    return fail("close");
  if (::rename(temp.c_str(), target.c_str()) != 0)
    return fail("rename");
  // The rename itself reaches the disk with the folder; failing that is not
  // worth undoing a complete replacement.
  s_fd dir{::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0)
    ::fsync(dir.fd);
  return true;
}

} // namespace s_core::s_platform
