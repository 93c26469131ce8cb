#pragma once
#include <cstdint>
#include <string>

namespace s_core::s_platform {

// A loaded shared object; closed when the wrapper goes.
class s_dynlib {
public:
  s_dynlib() = default;
  ~s_dynlib() { close(); }
  s_dynlib(const s_dynlib&) = delete;
  s_dynlib& operator=(const s_dynlib&) = delete;

  // false with error() set to the loader's text and error_code() to the
  // system's error number.
  bool open(const std::wstring& path);
  void close();
  // Forgets the module without unloading it: objects it made are still in
  // use, so its code must stay mapped for the rest of the process.
  void keep_loaded() { m_handle = nullptr; }
  bool is_open() const { return m_handle != nullptr; }
  // The loader's handle, for log lines that name a module.
  void* handle() const { return m_handle; }
  // The handle as the log shows it: the low 32 bits, like the module handles
  // the log lines were made for.
  unsigned handle_text() const { return unsigned(reinterpret_cast<uintptr_t>(m_handle)); }

  // null with error() set when the name is not exported.
  void* symbol(const char* name);

  template <class F> F function(const char* name) { return reinterpret_cast<F>(symbol(name)); }

  const std::wstring& error() const { return m_error; }
  // The error number of the last failed open: why the file cannot be read
  // (ENOENT when it is missing), or ENOEXEC when it can but does not load.
  int error_code() const { return m_error_code; }

private:
  void* m_handle = nullptr;
  std::wstring m_error;
  int m_error_code = 0;
};

// In a build with the leak checker: modules loaded from now on, by any
// library of the process, stay mapped to its end when they are closed, so
// that the checker's report at exit names the frames of what a module
// allocated and never freed (an unloaded module's frames have no name).
// Programs ask for it at their start; tests that watch modules go do not.
// Nothing in other builds.
void keep_modules_for_leak_report();

} // namespace s_core::s_platform
