/*
 * Derives a name per installation from its program folder and picks a folder for lock files
 * outside it. The token hashes the resolved path byte by byte into 16 hex digits. run_lock_folder
 * prefers /run/lock when it is a folder this process can write, else the message-slot folder.
 */
#include "hosts/interlock/lock_places.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/mailslot.h"
#include "platform/paths.h"
#include "platform/utf16.h"

namespace s_core::s_interlock {
namespace {

constexpr const char* machine_run_folder = "/run/lock";

std::string canonical(const std::wstring& folder) {
  const std::string path = s_platform::native_path(folder);
  // realpath folds links, ".." and trailing slashes; when it fails, such as for a missing folder,
  // the unresolved spelling is hashed.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

} // namespace

std::wstring installation_token(const std::wstring& program_folder) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : canonical(program_folder)) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  // 16 hex digits plus the terminating null.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return s_platform::from_utf8(text);
}

std::wstring installation_name(const std::wstring& base, const std::wstring& program_folder) {
  return base + L"-" + installation_token(program_folder);
}

std::wstring run_lock_folder() {
  struct stat st {};
  if (::stat(machine_run_folder, &st) == 0 && S_ISDIR(st.st_mode) && ::access(machine_run_folder, W_OK) == 0)
    return s_platform::from_utf8(machine_run_folder);
  return s_platform::from_utf8(s_platform::mailslot_folder());
}

} // namespace s_core::s_interlock
