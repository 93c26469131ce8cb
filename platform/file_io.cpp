#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>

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

std::string name_of(const std::string& file) {
  const auto slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

constexpr char temp_infix[] = ".tmp-";
constexpr size_t temp_suffix_size = 6;
constexpr char temp_letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool is_temp_of(const char* entry, const std::string& name) {
  const std::string prefix = name + temp_infix;
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0)
    return false;
  const char* suffix = entry + prefix.size();
  return std::strlen(suffix) == temp_suffix_size && std::strspn(suffix, temp_letters) == temp_suffix_size;
}

// Removes what interrupted replacements of `target` left behind: our own
// regular files of the temporary pattern that nobody has written to lately.
void remove_stale_temporaries(const std::string& target) {
  const std::string name = name_of(target);
  DIR* dir = ::opendir(folder_of(target).c_str());
  if (!dir)
    return;
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    struct stat st {};
    if (is_temp_of(e->d_name, name) && ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && now - st.st_mtime > time_t(stale_temporary_age))
      ::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

// Creates a new temporary file beside `target` with `mode` (less the umask).
int create_temporary(const std::string& target, mode_t mode, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint8_t random[temp_suffix_size];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
      continue;
    temp = target + temp_infix;
    for (uint8_t r : random)
      temp += temp_letters[r % (sizeof temp_letters - 1)];
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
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

namespace {

// The replacement itself: `prepare` sets the temporary file's permissions
// before anything is written to it.
bool replace_with(const std::wstring& path, const void* data, size_t size, mode_t create_mode,
                  const std::function<const char*(int fd)>& prepare, std::wstring& error) {
  const std::string target = native_path(path);
  remove_stale_temporaries(target);
  std::string temp;
  s_fd f{create_temporary(target, create_mode & 07777, temp)};
  if (f.fd < 0) {
    error = errno_text("create", errno);
    return false;
  }
  const auto fail = [&](const char* what) {
    error = errno_text(what, errno);
    ::unlink(temp.c_str());
    return false;
  };
  if (const char* failed = prepare(f.fd))
    return fail(failed);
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

} // namespace

bool replace_file(const std::wstring& path, const void* data, size_t size, mode_t mode,
                  bool keep_existing_mode, std::wstring& error) {
  struct stat old {};
  const bool keep =
      keep_existing_mode && ::stat(native_path(path).c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // An existing file's bits are kept exactly, whatever the umask says.
  return replace_with(
      path, data, size, mode,
      [&](int fd) -> const char* {
        return keep && ::fchmod(fd, old.st_mode & 07777) != 0 ? "chmod" : nullptr;
      },
      error);
}

bool replace_file(const std::wstring& path, const void* data, size_t size, const s_file_access& access,
                  std::wstring& error) {
  // Private until it has its group, so no other group ever reads it.
  return replace_with(
      path, data, size, 0600,
      [&](int fd) -> const char* {
        if (access.group != gid_t(-1) && ::fchown(fd, uid_t(-1), access.group) != 0)
          return "chown";
        return ::fchmod(fd, access.mode & 07777) != 0 ? "chmod" : nullptr;
      },
      error);
}

} // namespace s_core::s_platform
