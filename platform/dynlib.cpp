#include "platform/dynlib.h"

#include <dlfcn.h>

#include "platform/paths.h"
#include "platform/utf16.h"

namespace s_core::s_platform {
namespace {
std::wstring last_error() {
  const char* e = ::dlerror();
  return e ? from_utf8(e) : std::wstring(L"unknown loader error");
}
}  // namespace

bool s_dynlib::open(const std::wstring& path) {
  close();
  m_handle = ::dlopen(native_path(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    m_error = last_error();
    return false;
  }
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

}  // namespace s_core::s_platform
