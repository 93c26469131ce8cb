/*
 * Finds the user's component store and moves it between disk and an s_registry_store. read_store
 * opens the file without following a final link and checks type, owner, write bits and size on the
 * open descriptor. It then reads the whole file and hands the text to parse. A missing file is
 * reported apart from other failures. write_store makes any missing parent folders with mode 0700
 * and replaces the file through replace_file with mode 0600.
 */
#include "hosts/chartbridge/component/store_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/utf16.h"

namespace s_core::s_component {
namespace {

std::wstring system_error(const std::wstring& what, int error) {
  return what + L": " + s_platform::from_utf8(std::strerror(error));
}

std::string home_folder() {
  // HOME is used only when it is absolute. Otherwise the account's password entry is used, and "/"
  // is the last resort.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return home;
  if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_dir)
    return account->pw_dir;
  return "/";
}

// Makes every missing folder of `folder` for the user only.
bool make_folders(const std::string& folder, std::wstring& error) {
  // The search starts at index 1 to skip a leading '/', then makes each prefix in turn. For "/a/b"
  // it makes "/a" and then "/a/b". A folder that already exists is accepted whatever its mode.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = system_error(L"Cannot make the folder '" + s_platform::from_utf8(part) + L"'", errno);
      return false;
    }
    if (slash == std::string::npos)
      return true;
  }
}

} // namespace

std::wstring default_store_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string base = config && config[0] == '/' ? std::string(config) : home_folder() + "/.config";
  return s_platform::join_path(s_platform::from_utf8(base), L"kvr700/components");
}

e_store_read read_store(const std::wstring& path, s_registry_store& store, std::wstring& error) {
  const std::string file = s_platform::native_path(path);
  // O_NOFOLLOW refuses a link as the final name. O_NONBLOCK keeps the open from blocking on a
  // FIFO, which the regular-file check below then refuses.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT)
      return e_store_read::missing;
    error = system_error(L"Cannot open the component store '" + path + L"'", errno);
    return e_store_read::refused;
  }
  // The descriptor is closed on every return from here on.
  const std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
    ::close(*f);
    delete f;
  });
  struct stat st {};
  // The checks use the descriptor that is already open, so they describe the same file that is
  // then read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = L"The component store '" + path + L"' is not a regular file";
    return e_store_read::refused;
  }
  // Whoever may write the store decides what the hosts load.
  if ((st.st_uid != ::geteuid() && st.st_uid != 0) || (st.st_mode & (S_IWGRP | S_IWOTH))) {
    error = L"The component store '" + path + L"' may be written by another user";
    return e_store_read::refused;
  }
  // The size limit is checked before the buffer is allocated, so a larger file is never read into
  // memory.
  if (uint64_t(st.st_size) > s_registry_store::max_store_bytes) {
    error = L"The component store '" + path + L"' is too large";
    return e_store_read::refused;
  }
  std::string text(size_t(st.st_size), '\0');
  size_t got = 0;
  // A short read or a read error ends the loop. The text is then cut to what arrived, and parse
  // judges that shorter text.
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    got += size_t(n);
  }
  text.resize(got);
  std::wstring why;
  if (!store.parse(text, why)) {
    error = L"The component store '" + path + L"' cannot be read: " + why;
    return e_store_read::refused;
  }
  return e_store_read::ok;
}

bool write_store(const std::wstring& path, const s_registry_store& store, std::wstring& error) {
  const std::string file = s_platform::native_path(path);
  const size_t slash = file.rfind('/');
  // slash > 0 skips making folders for a file directly under the root, such as "/components".
  if (slash != std::string::npos && slash > 0 && !make_folders(file.substr(0, slash), error))
    return false;
  const std::string text = store.text();
  return s_platform::replace_file(path, text.data(), text.size(), 0600, false, error);
}

} // namespace s_core::s_component
