#include "platform/dynlib.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/paths.h"
#include "platform/utf16.h"

namespace s_core::s_platform {
namespace {
// The wish of keep_modules_for_leak_report, in the environment: every copy
// of this code in the process (several libraries take it in) reads the same.
constexpr char keep_modules_variable[] = "KVR_KEEP_MODULES_FOR_LEAK_REPORT";

#if defined(__SANITIZE_ADDRESS__)
int keep_flag() {
  return std::getenv(keep_modules_variable) ? RTLD_NODELETE : 0;
}
#else
int keep_flag() {
  return 0;
}
#endif

std::wstring last_error() {
  const char* e = ::dlerror();
  return e ? from_utf8(e) : std::wstring(L"unknown loader error");
}

// Why a module did not load, as a system error number: the loader keeps no
// reliable errno, so the file is opened once more to learn whether it could
// be read at all.
int open_error(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  ::close(fd);
  return ENOEXEC;
}
} // namespace

bool s_dynlib::open(const std::wstring& path) {
  close();
  const std::string file = native_path(path);
  m_handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | keep_flag());
  if (!m_handle) {
    m_error = last_error();
    m_error_code = open_error(file);
    return false;
  }
  m_error_code = 0;
  m_error.clear();
  return true;
}

void s_dynlib::close() {
  if (m_handle) {
    ::dlclose(m_handle);
    m_handle = nullptr;
  }
}

void* s_dynlib::symbol(const char* name) {
  if (!m_handle) {
    m_error = L"library not loaded";
    return nullptr;
  }
  ::dlerror();
  void* p = ::dlsym(m_handle, name);
  if (!p)
    m_error = last_error();
  return p;
}

void keep_modules_for_leak_report() {
#if defined(__SANITIZE_ADDRESS__)
  ::setenv(keep_modules_variable, "1", 1);
#endif
}

} // namespace s_core::s_platform
