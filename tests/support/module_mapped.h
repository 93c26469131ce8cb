#pragma once
#include <dlfcn.h>

#include <string>

namespace s_core::s_test {

// Whether the loader still has the plug-in at `relative` (a path under the
// program folder) mapped, without loading it.
inline bool module_mapped(const std::string& relative) {
  const std::string file = std::string(KVR_BIN_DIR) + "/" + relative;
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle)
    ::dlclose(handle);
  return handle != nullptr;
}

} // namespace s_core::s_test
